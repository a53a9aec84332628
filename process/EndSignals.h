#pragma once
// The signals that a front end answers instead of dying by them: SIGINT,
// SIGTERM and SIGQUIT are Ctrl-Break, so that the reader ends its own way
// and cleans up; SIGHUP says the terminal is gone, which ends it the same
// way without writing there. A front end that keeps a terminal also asks
// for SIGWINCH, SIGTSTP and SIGCONT. Handlers only note what came and wake
// the front end through a self-pipe; the front end acts on it when it next
// waits. Every other signal that ends the process takes the fatal path
// (see FatalSignals), with the restore the front end gives here.
#include <signal.h>

#include "process/FatalSignals.h"

namespace kelmar::end_signals {

// What a front end answers besides the ends, which every one answers.
struct Answers {
  bool resize = false;  // SIGWINCH
  bool stop = false;    // SIGTSTP sent from outside
  bool resume = false;  // SIGCONT
  // SIGPIPE ignored while installed: a write to a line whose other end is
  // gone fails with EPIPE, which the front end takes for the hangup it is.
  bool ignore_broken_pipe = false;
};

struct Pending {
  bool interrupt = false;  // SIGINT, SIGTERM, SIGQUIT: Ctrl-Break
  bool hangup = false;     // SIGHUP: the terminal is gone
  bool resize = false;
  bool stop = false;
  bool resume = false;
};

// Installs the handlers (keeping the previous ones), the self-pipe and the
// fatal signals' handler with the front end's restore (which may be null).
void Install(Answers answers, FatalRestore restore);
// Puts the previous handlers back and closes the pipe.
void Uninstall();

// Read end of the self-pipe: readable when a signal came.
int WakeFd();
// What came since the last call; empties the pipe. A hangup stays pending:
// the terminal does not come back.
Pending TakePending();
// True from a SIGHUP on; safe to call at any time, in a handler too.
bool HungUp();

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

}  // namespace kelmar::end_signals
