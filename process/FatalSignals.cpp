#include "process/FatalSignals.h"

#include <signal.h>

#include <vector>

#include "process/ScratchFile.h"

namespace kelmar {

namespace {

// Raised by the program's own faults: caught whatever came before.
constexpr int kFaults[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Sent from outside, or by a limit; their default action ends the process.
std::vector<int> SentSignals() {
  std::vector<int> sent = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGIO};
#ifdef SIGPWR
  sent.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  sent.push_back(SIGSTKFLT);
#endif
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sent.push_back(s);
  return sent;
}

volatile sig_atomic_t installed = 0;
volatile sig_atomic_t removes_scratch_file = 0;
FatalRestore fatal_restore = nullptr;
struct sigaction previous[NSIG];
bool caught[NSIG];

void OnFatalSignal(int signal_number) {
  if (removes_scratch_file) RemoveScratchFile();
  if (FatalRestore restore = fatal_restore) {
    fatal_restore = nullptr;  // once, even if the restore itself faults
    restore();
  }
  // The previous disposition takes over; the signal, blocked while this
  // handler runs, comes again as soon as it returns (a fault by re-running
  // the faulting instruction).
  ::sigaction(signal_number, &previous[signal_number], nullptr);
  ::raise(signal_number);
}

void Catch(int signal_number, bool only_if_default) {
  struct sigaction current {};
  ::sigaction(signal_number, nullptr, &current);
  if (only_if_default && current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigfillset(&action.sa_mask);  // nothing else runs in the middle of the restore
  ::sigaction(signal_number, &action, &previous[signal_number]);
  caught[signal_number] = true;
}

}  // namespace

void InstallFatalSignals(FatalRestore restore) {
  fatal_restore = restore;
  if (installed) return;
  for (int s : kFaults) Catch(s, false);
  for (int s : SentSignals()) Catch(s, true);
  installed = 1;
}

void UninstallFatalSignals() {
  if (!installed) return;
  installed = 0;
  fatal_restore = nullptr;
  for (int s = 1; s < NSIG; ++s) {
    if (!caught[s]) continue;
    ::sigaction(s, &previous[s], nullptr);
    caught[s] = false;
  }
}

void SetFatalEndRemovesScratchFile(bool remove) { removes_scratch_file = remove ? 1 : 0; }

}  // namespace kelmar
