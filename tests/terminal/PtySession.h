#pragma once
// A program run in a pseudo-terminal the way a shell runs it: in its own
// process group in the foreground of the terminal, under a small job
// controlling parent that notices when it stops itself (Ctrl-Z) and lets
// it continue on request. Its output goes to a real terminal emulator
// (libvterm), whose answers go back to the program.
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "tests/terminal/VtermScreen.h"

namespace kelmar::testing {

struct PtyOptions {
  int rows = 30;
  int columns = 100;
  // NAME=value, added to a minimal one (or replacing its NAME); a bare
  // NAME takes NAME away.
  std::vector<std::string> environment;
  // What the terminal shows before the program starts, as a shell left it.
  std::string screen_before = "first line\r\n$ ./kelmar\r\n";
  // Answer the query for synchronized update (mode 2026) with "supported".
  bool confirm_synchronized_update = false;
  // How the terminal answers the palette queries.
  PaletteAnswers palette_answers = PaletteAnswers::kNone;
  // Where not 0, the terminal stops this long in the middle of its first
  // palette answer, right after the ESC that begins it.
  Milliseconds answer_pause = 0;
};

struct PtyExit {
  bool exited = false;     // by exit(): status below
  int status = -1;
  int signal_number = 0;   // else the signal that ended it
};

// Whether two sets of terminal modes are the same in every flag and control
// character.
bool SameModes(const termios& a, const termios& b);

class PtySession {
 public:
  PtySession(const std::vector<std::string>& argv, PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  VtermScreen& Screen() { return screen_; }
  // Everything the program wrote so far.
  const std::string& Output() const { return output_; }
  // The terminal modes as the program's side of the terminal has them,
  // now and before the program started.
  termios Modes() const;
  const termios& ModesBefore() const { return modes_before_; }

  // Sends all of the bytes, however many: while the program takes no more,
  // what it writes is read meanwhile.
  void Send(std::string_view bytes);
  void Resize(int rows, int columns);
  void Signal(int signal_number);

  // Reads the program's output until the condition holds or time is up.
  bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout = 5000);
  // Reads until nothing more comes for quiet milliseconds.
  void Drain(Milliseconds quiet = 100);
  bool WaitForStop(Milliseconds timeout = 5000);
  void Continue();
  PtyExit WaitForExit(Milliseconds timeout = 5000);

 private:
  bool PumpOnce(Milliseconds timeout);
  bool ReadNotice(char& kind, int& value, Milliseconds timeout);

  PtyOptions options_;
  VtermScreen screen_;
  int master_ = -1;
  int slave_ = -1;
  int notices_ = -1;   // from the job controller
  int requests_ = -1;  // to the job controller
  pid_t controller_ = -1;
  pid_t program_ = -1;
  bool finished_ = false;
  bool answer_paused_ = false;
  termios modes_before_{};
  std::string output_;
};

}  // namespace kelmar::testing
