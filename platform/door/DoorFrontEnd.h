#pragma once
// The emulated PC shown to a caller of a BBS, as a door: the board has
// started the program with a drop file that names the connection, and the
// caller's terminal is a BBS terminal (SyncTERM, NetRunner, fTelnet...)
// that reads code page 437 and the ANSI-BBS subset.
//
// At the start it asks the terminal for its size (where the drop file
// gives none) and its attributes: 25 rows or more show the whole screen,
// fewer show rows 1 to 24, and a terminal that answers as CTerm gets the
// fades through its palette (OSC 4), put back at every end. Any other
// terminal keeps its own 16 colours: the reader's fades leave its cells
// as they are, so each screen changes at the dark middle of the fade
// between two, on the reader's own time.
//
// Frames go out through TerminalOutput, newest first, so a caller who
// stops reading never holds the reader up; over telnet every 0xFF is sent
// doubled and the protocol is taken out of what the caller sends.
//
// The board's rules (VisitRules): a warning line on the bottom row a
// minute before the time or the idle limit runs out; then the door leaves
// through the reader's own way out, to the goodbye screen and the end,
// while the caller's keys count no more. A lost carrier (the connection
// closed or reset, or SIGHUP) ends the program at once, with status 1.
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/FrontEnd.h"
#include "platform/door/DoorLine.h"
#include "platform/door/DropFile.h"
#include "platform/door/TelnetLine.h"
#include "platform/door/VisitLog.h"
#include "platform/door/VisitRules.h"
#include "platform/terminal/FrameEncoder.h"
#include "platform/terminal/KeyInput.h"
#include "platform/terminal/ShownFrame.h"
#include "platform/terminal/TerminalOutput.h"
#include "process/RestoreRegistry.h"

namespace kelmar {

struct DoorVisit {
  DropFile file;
  int idle_minutes = 10;
  Milliseconds minute = 60'000;  // see DoorMinute
};

class DoorFrontEnd final : public FrontEnd {
 public:
  DoorFrontEnd(const Clock& clock, const DoorLine& line, const DoorVisit& visit);
  ~DoorFrontEnd() override;
  DoorFrontEnd(const DoorFrontEnd&) = delete;
  DoorFrontEnd& operator=(const DoorFrontEnd&) = delete;

  void Present(const VideoMemory& video, const Dac& dac) override;
  void WaitForInput(Keyboard& keyboard, Milliseconds deadline) override;
  void Beep() override;
  const Clock& GetClock() const override { return clock_; }
  // A signal, or the carrier lost.
  RunEnd Ended() const override { return ended_; }

  // The visit's line for the board's log, as the program ends with status.
  std::string LogLine(int status) const;

 private:
  void Send(std::string_view bytes);
  void AwaitAnswers(Milliseconds limit);
  void ReadInput();
  void Handle(const TerminalInput& input, Keyboard* keyboard, Milliseconds now);
  void ApplyRules(Milliseconds now, Keyboard& keyboard);
  void LeaveKey(Milliseconds now, Milliseconds deadline, Keyboard& keyboard);
  Milliseconds WakeAt(Milliseconds deadline) const;
  void FrameDue();
  void EncodeFrame(std::string& out);
  void Pump();
  // The line is gone: nothing more goes out.
  void Hangup();
  // The caller's side closed or broke, or SIGHUP came: Hangup, and the
  // visit ends at the next chance (not while the door starts, before the
  // program has the front end to report the end with).
  void CarrierLost();
  // The end after a lost carrier.
  [[noreturn]] void EndVisit();
  std::string PaletteRestore() const;
  void ArmFatalRestore();
  void Restore();

  const Clock& clock_;
  DoorLine line_;
  DoorVisit visit_;
  Milliseconds start_;
  TerminalOutput output_;
  TelnetLine telnet_;
  KeyInput input_;
  VisitRules rules_;
  termios saved_modes_{};
  bool modes_saved_ = false;
  RestoreId restore_id_ = 0;
  bool restored_ = false;
  bool lost_ = false;
  RunEnd ended_ = RunEnd::kNone;
  std::optional<VisitEnd> end_;  // what ended the visit, where the door saw it

  // The terminal, as its answers showed it.
  bool awaiting_attributes_ = false;
  bool cterm_ = false;
  std::optional<int> reported_rows_;
  ScreenOrigin origin_{};
  PaletteDialect dialect_ = PaletteDialect::kNone;
  FrameEncoder encoder_;
  bool palette_set_ = false;  // ours may be in the terminal

  std::optional<ShownFrame> wanted_;
  std::optional<VisitLimit> warning_;  // shown on the bottom row
  // The way out once a limit has run out: a key that leaves, at each wait
  // for one, the first at once and each after the next screen has stood
  // for a while.
  std::optional<VisitLimit> leaving_;
  bool first_leave_key_ = true;
  std::optional<Milliseconds> leave_key_at_;
};

}  // namespace kelmar
