/*
 * Handlers set flags and write a byte to a non-blocking pipe, so a front end polling WakeFd wakes
 * and collects the flags through TakePending. A fatal signal takes another path:
 * RestoreTerminalNow, registered by Install, writes back the state ArmFatalRestore stored
 * beforehand. State is process-wide, so Install comes first and Uninstall undoes it.
 */
#include "platform/terminal/TerminalSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "process/FatalSignals.h"

namespace kelmar::terminal_signals {

namespace {

constexpr std::array<int, 7> kNotedSignals = {SIGINT, SIGTERM, SIGQUIT, SIGHUP,
                                              SIGWINCH, SIGTSTP, SIGCONT};

volatile sig_atomic_t interrupt_flag = 0, hangup_flag = 0, resize_flag = 0, stop_flag = 0,
                      resume_flag = 0;
int wake_pipe[2] = {-1, -1};
bool installed = false;
struct sigaction previous[NSIG];

// The fatal restore, kept in plain storage a handler can read.
volatile sig_atomic_t armed = 0;
int fatal_input_fd = -1, fatal_output_fd = -1;
termios fatal_modes;
char fatal_bytes[1024];
std::size_t fatal_length = 0;

// A full pipe makes the write fail, which loses nothing: the pipe is already readable and the flag
// says which signal came.
void Wake() {
  const char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

void OnNotedSignal(int signal_number) {
  // The write in Wake may change errno under the code that was interrupted.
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

// Gives the terminal back from a fatal signal's handler: the modes, then
// the bytes that cancel a sequence cut off by the signal and leave the
// full screen, waiting for a slow terminal as long as it is there.
void RestoreTerminalNow() {
  if (!armed || hangup_flag) return;
  // Cleared before the work starts, so a second fatal signal does not begin the restore again.
  armed = 0;
  ::tcsetattr(fatal_input_fd, TCSANOW, &fatal_modes);
  std::size_t done = 0;
  for (int waited = 0; done < fatal_length && waited < kLongestLeaveWait;) {
    const ssize_t n = ::write(fatal_output_fd, fatal_bytes + done, fatal_length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;  // the terminal is gone
    pollfd out{fatal_output_fd, POLLOUT, 0};
    constexpr int kSlice = 100;
    // Only timed-out polls count, and progress does not reset the count: 100 slices of 100 ms
    // reach the 10,000 ms limit.
    if (::poll(&out, 1, kSlice) == 0) waited += kSlice;
    if (out.revents & (POLLHUP | POLLERR | POLLNVAL)) return;
  }
}

void SetHandler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal_number, &action, &previous[signal_number]);
}

}  // namespace

void Install() {
  // A second pass would save our own handlers as the previous ones.
  if (installed) return;
  if (::pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // Cleared before the handlers go in, so a signal arriving right after is kept.
  interrupt_flag = 0;
  hangup_flag = 0;
  resize_flag = 0;
  stop_flag = 0;
  resume_flag = 0;
  for (int s : kNotedSignals) SetHandler(s, OnNotedSignal, SA_RESTART);
  InstallFatalSignals(RestoreTerminalNow);
  installed = true;
}

void Uninstall() {
  if (!installed) return;
  DisarmFatalRestore();
  // Handlers go back before the pipe closes, so none writes to a closed or reused descriptor.
  for (int s : kNotedSignals) ::sigaction(s, &previous[s], nullptr);
  UninstallFatalSignals();
  for (int& fd : wake_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  installed = false;
}

int WakeFd() { return wake_pipe[0]; }

Pending TakePending() {
  HeldSignals held;  // no flag changes between reading and clearing it
  // Bytes only wake; the flags carry the meaning. Two SIGWINCH before this call leave two bytes
  // but one resize.
  char buffer[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
  Pending p;
  p.interrupt = interrupt_flag != 0;
  interrupt_flag = 0;
  p.hangup = hangup_flag != 0;  // stays set: the terminal does not come back
  p.resize = resize_flag != 0;
  resize_flag = 0;
  p.stop = stop_flag != 0;
  stop_flag = 0;
  p.resume = resume_flag != 0;
  resume_flag = 0;
  return p;
}

bool HungUp() { return hangup_flag != 0; }

void ArmFatalRestore(int input_fd, const termios& modes, int output_fd, std::string_view bytes) {
  // Disarmed while the fields change, so a fatal signal arriving midway finds nothing to restore
  // rather than half-written modes or bytes.
  armed = 0;
  fatal_input_fd = input_fd;
  fatal_output_fd = output_fd;
  fatal_modes = modes;
  fatal_length = bytes.size() < sizeof fatal_bytes ? bytes.size() : sizeof fatal_bytes;
  std::memcpy(fatal_bytes, bytes.data(), fatal_length);
  armed = 1;
}

void DisarmFatalRestore() { armed = 0; }

void StopSelf() {
  struct sigaction ours {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(SIGTSTP, &default_action, &ours);
  // A blocked SIGTSTP would stay pending instead of stopping at the raise, so it is unblocked
  // around it.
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
  for (int s : kNotedSignals) sigaddset(&held, s);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

// Restoring the saved mask, not unblocking, lets holds nest: signals stay blocked until the
// outermost one ends.
HeldSignals::~HeldSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace kelmar::terminal_signals
