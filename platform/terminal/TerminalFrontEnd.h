#pragma once
// The emulated PC shown in the terminal it runs in. Construction takes the
// terminal over like any full-screen program (alternate screen, raw keys,
// hidden cursor) and registers the step that gives it back exactly as it
// was; destruction, EndProgram and fatal signals all give it back.
//
// Frames are diffed against what was sent and go out through
// TerminalOutput, which never lets the reader wait for the terminal.
//
// Colours: see ColourChoice. Where the terminal answers the queries for
// all 16 of its indexed colours, it switches to palette mode and repaints;
// the answered palette goes back at every end and while suspended.
#include <termios.h>

#include <optional>
#include <string>

#include "platform/FrontEnd.h"
#include "platform/terminal/ColourChoice.h"
#include "platform/terminal/FrameEncoder.h"
#include "platform/terminal/KeyInput.h"
#include "platform/terminal/PaletteQuery.h"
#include "platform/terminal/ScreenPlacement.h"
#include "platform/terminal/ShownFrame.h"
#include "platform/terminal/TerminalColour.h"
#include "platform/terminal/TerminalOutput.h"
#include "process/RestoreRegistry.h"

namespace kelmar {

class SessionRecorder;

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
  // The break key, a signal, or the terminal lost.
  RunEnd Ended() const override { return ended_; }

  ColourMode Colours() const { return mode_; }
  // Every frame from now on, and every wait, also goes to the recorder.
  void Record(SessionRecorder& recorder) { recorder_ = &recorder; }

 private:
  // Saves the modes, enters the alternate screen with the cursor hidden and
  // sets raw mode (at the start, and again after a suspension).
  void TakeOverTerminal(bool first_time);
  // Leaves the alternate screen and puts the saved modes back.
  void GiveTerminalBack();
  void Restore();
  void Suspend();
  // The terminal is gone: nothing more is written to it.
  void Hangup();
  bool Lost() const { return ended_ == RunEnd::kTerminalLost; }
  void NoteEnd(RunEnd end) { ended_ = StrongerEnd(ended_, end); }
  void Measure();
  // Sleeps to the deadline, waking only for signals.
  void SleepUntil(Milliseconds deadline);
  void Handle(const TerminalInput& input, Keyboard* keyboard);
  void ReadInput();
  // Writes what the terminal takes now, the newest frame once it is due.
  void Pump();
  // A frame to draw: the screen changed, or where it goes.
  void FrameDue();
  void EncodeFrame(std::string& out);
  // Writes everything on its way, waiting for the terminal at most limit.
  void Finish(Milliseconds limit);
  void AwaitAttributes(Milliseconds limit);
  void TakePaletteAnswer(const PaletteAnswer& answer);
  // What puts the user's palette back, once ours may have been set.
  std::string PaletteRestore() const;
  void ArmFatalRestore();

  const Clock& clock_;
  int input_fd_;
  TerminalOutput output_;
  termios saved_modes_{};
  bool taken_ = false;
  RunEnd ended_ = RunEnd::kNone;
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
  SessionRecorder* recorder_ = nullptr;

  // The last presented screen, composed again when the mode changes, and
  // where on the terminal it goes.
  struct Picture {
    VideoMemory video{};
    Dac dac{};
    std::optional<ShownFrame> wanted;  // none before the first present
    TerminalSize size{};
    bool placement_due = true;  // the size or the mode changed: placed and drawn whole again
    bool too_small = false;     // the terminal cannot hold it: a message shows instead
  } picture_;
};

}  // namespace kelmar
