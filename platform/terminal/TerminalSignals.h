#pragma once
// The signals the terminal front end answers. Handlers only note what came
// and wake the front end through a self-pipe; the front end acts on it
// when it next waits. Fatal signals (see FatalSignals) are the exception:
// they give the terminal back at once with async-signal-safe calls, then
// take their previous course.
#include <signal.h>
#include <termios.h>

#include <string_view>

namespace kelmar::terminal_signals {

// How long the end waits for a terminal that has stopped reading, in
// milliseconds: past this a terminal that is still there counts as lost.
constexpr int kLongestLeaveWait = 10'000;

struct Pending {
  bool interrupt = false;  // SIGINT, SIGTERM, SIGQUIT: Ctrl-Break
  bool hangup = false;     // SIGHUP: the terminal is gone
  bool resize = false;     // SIGWINCH
  bool stop = false;       // SIGTSTP sent from outside
  bool resume = false;     // SIGCONT
};

// Installs the handlers (keeping the previous ones) and the self-pipe.
void Install();
// Puts the previous handlers back and closes the pipe.
void Uninstall();

// Read end of the self-pipe: readable when a signal came.
int WakeFd();
// What came since the last call; empties the pipe.
Pending TakePending();
// True from a SIGHUP on; safe to call at any time.
bool HungUp();

// What a fatal signal undoes: the terminal modes to set back on input_fd
// and the bytes that leave the full screen (the user's palette put back
// among them), written to output_fd. At most 1023 bytes.
void ArmFatalRestore(int input_fd, const termios& modes, int output_fd, std::string_view bytes);
void DisarmFatalRestore();

// Lets the SIGTSTP that suspends the program take its default course, then
// puts the handler back once the program runs again.
void StopSelf();

// Holds the signals above while a frame is written, so that none of their
// handlers runs in the middle of the write.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace kelmar::terminal_signals
