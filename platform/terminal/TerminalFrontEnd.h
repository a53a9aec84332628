#pragma once
// The emulated PC shown in the terminal it runs in. Construction takes the
// terminal over like any full-screen program (alternate screen, raw keys,
// hidden cursor) and registers the step that gives it back exactly as it
// was; destruction, EndProgram and fatal signals all give it back.
//
// Frames are diffed against what was sent and written in one write. The
// terminal is written without blocking: while a frame is still on its way,
// newer frames are not queued behind it; the newest one goes out as soon
// as the terminal takes more, so the last frame always lands and the
// reader never waits for the terminal.
//
// Colours: see ColourChoice. Where the terminal answers the queries for
// all 16 of its indexed colours, it switches to palette mode and repaints;
// the answered palette goes back at every end and while suspended.
#include <termios.h>

#include <optional>
#include <string>

#include "platform/FrontEnd.h"
#include "process/RestoreRegistry.h"
#include "platform/terminal/ColourChoice.h"
#include "platform/terminal/FrameEncoder.h"
#include "platform/terminal/KeyInput.h"
#include "platform/terminal/PaletteQuery.h"
#include "platform/terminal/ScreenPlacement.h"
#include "platform/terminal/ShownFrame.h"
#include "platform/terminal/TerminalColour.h"

namespace kelmar {

class TerminalFrontEnd final : public FrontEnd {
 public:
  // Standard input and output must be terminals (see TerminalProblem).
  // kChoose takes KELMAR_COLOURS where it names a mode.
  explicit TerminalFrontEnd(const Clock& clock, ColourRequest colours = ColourRequest::kChoose);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  void Present(const VideoMemory& video, const Dac& dac) override;
  // Polls the terminal and the signals until the deadline. Keys go into
  // the keyboard; SIGINT, SIGTERM, SIGQUIT, SIGHUP and Ctrl+Pause raise the
  // break; Ctrl-Z suspends the program and repaints when it resumes.
  void WaitForInput(Keyboard& keyboard, Milliseconds deadline) override;
  void Beep() override;
  const Clock& GetClock() const override { return clock_; }

  ColourMode Colours() const { return mode_; }

 private:
  // Saves the modes, enters the alternate screen with the cursor hidden and
  // sets raw mode (at the start, and again after a suspension).
  void TakeOverTerminal(bool first_time);
  // Leaves the alternate screen and puts the saved modes back.
  void GiveTerminalBack();
  void Restore();
  void Suspend();
  void Hangup();
  // SIGINT, SIGTERM, SIGQUIT or the terminal gone: the scratch file goes.
  void EndBySignal();
  void Measure();
  // Sleeps to the deadline, waking only for signals.
  void SleepUntil(Milliseconds deadline);
  void Handle(const TerminalInput& input, Keyboard* keyboard);
  void ReadInput();
  void Pump();
  void WriteSome();
  bool WriteWithin(std::string_view bytes, Milliseconds limit);
  void FinishOutput(Milliseconds limit);
  void AwaitAttributes(Milliseconds limit);
  void TakePaletteAnswer(const PaletteAnswer& answer);
  // What puts the user's palette back, once ours may have been set.
  std::string PaletteRestore() const;
  void ArmFatalRestore();
  bool OutputPending() const { return written_ < out_.size(); }

  const Clock& clock_;
  int input_fd_;
  int output_fd_ = -1;
  bool own_output_fd_ = false;
  termios saved_modes_{};
  bool taken_ = false;
  bool lost_ = false;
  bool ended_by_signal_ = false;
  RestoreId restore_id_ = 0;

  ColourChoice choice_;
  ColourMode mode_;
  FrameEncoder encoder_;
  PaletteQuery palette_answers_;
  std::optional<TerminalPalette> kernel_palette_;
  bool palette_set_ = false;  // ours may be in the terminal
  KeyInput input_;
  bool synchronized_ = false;
  bool awaiting_attributes_ = false;
  bool suspend_due_ = false;

  // The last presented screen, composed again when the mode changes.
  VideoMemory video_{};
  Dac dac_{};
  ShownFrame wanted_{};
  bool have_frame_ = false;
  bool frame_dirty_ = false;
  bool layout_due_ = true;
  bool too_small_ = false;
  TerminalSize size_{};

  std::string out_;
  std::size_t written_ = 0;
};

}  // namespace kelmar
