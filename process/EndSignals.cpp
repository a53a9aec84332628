/*
 * Turns signals into flags that ordinary code collects later. Install makes a non-blocking pipe
 * and puts OnSignal on the chosen signals; the handler sets one flag and writes a byte, which
 * makes WakeFd readable, and TakePending drains the pipe and hands the flags over. Install and
 * Uninstall are a pair working on shared static state, saved dispositions included: a second call
 * of either does nothing until the other has run.
 */
#include "process/EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace kelmar::end_signals {

namespace {

// Every signal a front end may answer: the ends first, then the ones it
// asks for.
constexpr std::array<int, 4> kEnds = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
constexpr std::array<int, 7> kAnswerable = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};

volatile sig_atomic_t interrupt_flag = 0, hangup_flag = 0, resize_flag = 0, stop_flag = 0,
                      resume_flag = 0;
int wake_pipe[2] = {-1, -1};
bool installed = false;
bool answered[NSIG];
struct sigaction previous[NSIG];
bool broken_pipe_ignored = false;
struct sigaction previous_broken_pipe;

// A full pipe drops the byte instead of hanging the handler, since the pipe is non-blocking; the
// bytes already in it keep the read end readable.
void Wake() {
  const char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

void OnSignal(int signal_number) {
  // The write in Wake may change errno, which the interrupted code may be about to test.
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGHUP: hangup_flag = 1; break;
    case SIGWINCH: resize_flag = 1; break;
    case SIGTSTP: stop_flag = 1; break;
    case SIGCONT: resume_flag = 1; break;
    default: interrupt_flag = 1; break;
  }
  Wake();
  errno = saved_errno;
}

void Answer(int signal_number) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, &previous[signal_number]);
  answered[signal_number] = true;
}

}  // namespace

void Install(Answers answers, FatalRestore restore) {
  if (installed) return;
  if (::pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // Cleared before the handlers go in, so that a signal arriving during the installation is not
  // wiped.
  interrupt_flag = 0;
  hangup_flag = 0;
  resize_flag = 0;
  stop_flag = 0;
  resume_flag = 0;
  for (int s : kEnds) Answer(s);
  if (answers.resize) Answer(SIGWINCH);
  if (answers.stop) Answer(SIGTSTP);
  if (answers.resume) Answer(SIGCONT);
  if (answers.ignore_broken_pipe) {
    // Before the fatal signals, which leave a signal that is ignored alone.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_broken_pipe);
    broken_pipe_ignored = true;
  }
  InstallFatalSignals(restore);
  installed = true;
}

void Uninstall() {
  if (!installed) return;
  for (int s : kAnswerable) {
    // A signal not asked for has no saved disposition, and restoring its empty entry would
    // overwrite the one in force.
    if (!answered[s]) continue;
    ::sigaction(s, &previous[s], nullptr);
    answered[s] = false;
  }
  UninstallFatalSignals();
  if (broken_pipe_ignored) ::sigaction(SIGPIPE, &previous_broken_pipe, nullptr);
  broken_pipe_ignored = false;
  // Closed only after the handlers are gone, so that OnSignal cannot write to a descriptor number
  // that has been reused.
  for (int& fd : wake_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  installed = false;
}

int WakeFd() { return wake_pipe[0]; }

Pending TakePending() {
  HeldSignals held;  // no flag changes between reading and clearing it
  char buffer[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
  Pending p;
  p.interrupt = interrupt_flag != 0;
  interrupt_flag = 0;
  p.hangup = hangup_flag != 0;
  p.resize = resize_flag != 0;
  resize_flag = 0;
  p.stop = stop_flag != 0;
  stop_flag = 0;
  p.resume = resume_flag != 0;
  resume_flag = 0;
  return p;
}

bool HungUp() { return hangup_flag != 0; }

void StopSelf() {
  struct sigaction ours {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(SIGTSTP, &default_action, &ours);
  // If the caller has SIGTSTP blocked, as under HeldSignals, raise would only leave it pending and
  // the program would run on.
  sigset_t tstp, previous_mask;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &previous_mask);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  ::sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
}

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : kAnswerable) sigaddset(&held, s);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

// Puts the earlier mask back rather than unblocking, so the end of an inner hold, such as
// TakePending's, leaves an outer one in force.
HeldSignals::~HeldSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace kelmar::end_signals
