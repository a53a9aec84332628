#include "platform/terminal/TerminalSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace kelmar::terminal_signals {

namespace {

constexpr std::array<int, 7> kNotedSignals = {SIGINT, SIGTERM, SIGQUIT, SIGHUP,
                                              SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

volatile sig_atomic_t interrupt_flag = 0, hangup_flag = 0, resize_flag = 0, stop_flag = 0,
                      resume_flag = 0;
int wake_pipe[2] = {-1, -1};
bool installed = false;
struct sigaction previous[NSIG];

// The fatal restore, kept in plain storage a handler can read.
volatile sig_atomic_t armed = 0;
int fatal_input_fd = -1, fatal_output_fd = -1;
termios fatal_modes;
char fatal_bytes[256];
std::size_t fatal_length = 0;

void Wake() {
  const char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

void OnNotedSignal(int signal_number) {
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

void OnFatalSignal(int signal_number) {
  if (armed && !hangup_flag) {
    armed = 0;
    ::tcsetattr(fatal_input_fd, TCSANOW, &fatal_modes);
    // The output is non-blocking: retry a while if the terminal is slow.
    std::size_t done = 0;
    for (int tries = 0; done < fatal_length && tries < 200; ++tries) {
      ssize_t n = ::write(fatal_output_fd, fatal_bytes + done, fatal_length - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else {
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
      }
    }
  }
  // The previous disposition takes over; the signal comes again as soon as
  // this handler returns (a fault by re-running the faulting instruction).
  ::sigaction(signal_number, &previous[signal_number], nullptr);
  ::raise(signal_number);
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
  if (installed) return;
  if (::pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  interrupt_flag = 0;
  hangup_flag = 0;
  resize_flag = 0;
  stop_flag = 0;
  resume_flag = 0;
  for (int s : kNotedSignals) SetHandler(s, OnNotedSignal, SA_RESTART);
  for (int s : kFatalSignals) SetHandler(s, OnFatalSignal, 0);
  installed = true;
}

void Uninstall() {
  if (!installed) return;
  DisarmFatalRestore();
  for (int s : kNotedSignals) ::sigaction(s, &previous[s], nullptr);
  for (int s : kFatalSignals) ::sigaction(s, &previous[s], nullptr);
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

HeldSignals::~HeldSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace kelmar::terminal_signals
