#include "platform/window/WindowSignals.h"

#include <signal.h>

#include <atomic>

#include "process/FatalSignals.h"

namespace kelmar::window_signals {

namespace {

// Lock-free, so the handler may touch them.
std::atomic<bool> interrupt_flag{false};
std::atomic<bool> hangup_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);
bool installed = false;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

void Note(int signal_number) {
  if (signal_number == SIGHUP) hangup_flag.store(true);
  interrupt_flag.store(true);
}

}  // namespace

void Install() {
  if (installed) return;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], &action, &previous[i]);
  }
  // Nothing of the window needs undoing in a handler: the display server
  // closes it with the connection.
  InstallFatalSignals(nullptr);
  installed = true;
}

void Uninstall() {
  if (!installed) return;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], &previous[i], nullptr);
  }
  UninstallFatalSignals();
  installed = false;
}

Pending TakePending() {
  Pending pending;
  pending.hangup = hangup_flag.exchange(false);
  pending.interrupt = interrupt_flag.exchange(false);
  return pending;
}

}  // namespace kelmar::window_signals
