#pragma once
// The signals the window front end answers, from the terminal or the
// desktop that started the program: SIGINT, SIGTERM and SIGQUIT are
// Ctrl-Break, so that the reader ends its own way and cleans up; SIGHUP
// says the terminal that started it is gone, which ends it the same way
// without writing there. Handlers only note what came; the front end acts
// on it when it next waits. Every other signal that ends the process takes
// the fatal path (see FatalSignals).
namespace kelmar::window_signals {

struct Pending {
  bool interrupt = false;  // SIGINT, SIGTERM, SIGQUIT
  bool hangup = false;     // SIGHUP
};

// Installs the handlers, keeping the previous ones.
void Install();
// Puts the previous handlers back.
void Uninstall();
// What came since the last call.
Pending TakePending();

}  // namespace kelmar::window_signals
