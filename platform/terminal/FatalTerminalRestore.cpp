/*
 * Keeps one set of terminal modes and leaving bytes in static storage, so that a signal handler
 * can give them back without allocating. Arm fills the storage, RunNow uses it at most once per
 * arming, and Disarm turns it off. The armed flag is the gate between them.
 */
#include "platform/terminal/FatalTerminalRestore.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/TerminalOutput.h"
#include "process/EndSignals.h"

namespace kelmar::fatal_restore {

namespace {

volatile sig_atomic_t armed = 0;
int fatal_input_fd = -1, fatal_output_fd = -1;
termios fatal_modes;
char fatal_bytes[1024];
std::size_t fatal_length = 0;

}  // namespace

void Arm(int input_fd, const termios& modes, int output_fd, std::string_view bytes) {
  armed = 0;
  fatal_input_fd = input_fd;
  fatal_output_fd = output_fd;
  fatal_modes = modes;
  fatal_length = bytes.size() < sizeof fatal_bytes ? bytes.size() : sizeof fatal_bytes;
  std::memcpy(fatal_bytes, bytes.data(), fatal_length);
  armed = 1;
}

void Disarm() { armed = 0; }

void RunNow() {
  if (!armed || end_signals::HungUp()) return;
  armed = 0;
  ::tcsetattr(fatal_input_fd, TCSANOW, &fatal_modes);
  std::size_t done = 0;
  for (Milliseconds waited = 0; done < fatal_length && waited < kLongestLeaveWait;) {
    const ssize_t n = ::write(fatal_output_fd, fatal_bytes + done, fatal_length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;  // the terminal is gone
    pollfd out{fatal_output_fd, POLLOUT, 0};
    constexpr int kSlice = 100;
    // Only polls that time out count, so a slow terminal that keeps taking bytes is not cut off by
    // the limit.
    if (::poll(&out, 1, kSlice) == 0) waited += kSlice;
    if (out.revents & (POLLHUP | POLLERR | POLLNVAL)) return;
  }
}

}  // namespace kelmar::fatal_restore
