/*
 * Runs a program in a pseudo-terminal under a forked job controller, with an emulated screen on
 * the master side. PumpOnce moves the program's output into output_ and the screen and sends the
 * screen's answers back; the waiting methods call it, so the program does not stall on a full
 * terminal while a test waits. The controller reports start, stop and end through one pipe, and
 * after a stop waits for a byte on another. Notices are taken in the order they came, so a stopped
 * program needs WaitForStop, then Continue, before WaitForExit.
 */
#include "tests/terminal/PtySession.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <stdexcept>

namespace kelmar::testing {

// Compares field by field, since a memcmp of the whole struct would also take in padding, the line
// discipline and the speeds.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

namespace {

// Crosses the pipe as raw bytes between two forks of one binary. It is far smaller than PIPE_BUF,
// so each write arrives whole.
struct Notice {
  char kind;  // 'P' program started (value: pid), 'S' stopped, 'X' ended (value: wait status)
  int value;
};

// The steady clock keeps deadlines right when the system time is changed.
Milliseconds Now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The job controller, in the child: the session leader of the terminal,
// like a shell. Never returns.
[[noreturn]] void RunController(int slave, int notices, int requests, const std::vector<std::string>& argv,
                                const std::vector<std::string>& environment) {
  // Starts a new session with the slave as its controlling terminal and as descriptors 0 to 2. An
  // exit before the 'P' notice closes the pipe, which the constructor sees as a failed start.
  if (::login_tty(slave) != 0) ::_exit(120);
  ::signal(SIGTTOU, SIG_IGN);
  // Holds the program back until its process group is in the foreground; started earlier, it could
  // be stopped by SIGTTIN at its first read of the terminal.
  int gate[2];
  if (::pipe(gate) != 0) ::_exit(121);
  const pid_t program = ::fork();
  if (program == 0) {
    ::close(gate[1]);
    ::setpgid(0, 0);
    char go;
    if (::read(gate[0], &go, 1) != 1) ::_exit(122);  // until it is in the foreground
    ::close(gate[0]);
    ::close(notices);
    ::close(requests);
    ::signal(SIGTTOU, SIG_DFL);
    // The pointers refer to the callers' strings, which live until execve replaces the process.
    // PATH is not searched, so argv[0] must be a path.
    std::vector<char*> args, env;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  ::setpgid(program, program);
  ::tcsetpgrp(STDIN_FILENO, program);
  ::close(gate[0]);
  [[maybe_unused]] ssize_t n = ::write(gate[1], "g", 1);
  ::close(gate[1]);
  // Sent before the first waitpid, so 'P' comes ahead of the other notices. A failed execve still
  // counts as started and shows later as exit status 127.
  Notice started{'P', program};
  n = ::write(notices, &started, sizeof started);
  for (;;) {
    int status = 0;
    if (::waitpid(program, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      ::_exit(123);
    }
    if (WIFSTOPPED(status)) {
      Notice stopped{'S', 0};
      n = ::write(notices, &stopped, sizeof stopped);
      char request;
      // Waits for Continue; end of file means the session is being destroyed.
      if (::read(requests, &request, 1) != 1) ::_exit(124);
      ::tcsetpgrp(STDIN_FILENO, program);
      ::kill(-program, SIGCONT);
      continue;
    }
    Notice ended{'X', status};
    n = ::write(notices, &ended, sizeof ended);
    ::_exit(0);
  }
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, PtyOptions options)
    : options_(std::move(options)), screen_(options_.rows, options_.columns) {
  screen_.AnswerPaletteQueries(options_.palette_answers);
  screen_.Feed(options_.screen_before);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  // The parent keeps the slave open too, so Modes works after the program has ended and its last
  // output can still be read from the master.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  ::tcgetattr(slave_, &modes_before_);
  int notice_pipe[2], request_pipe[2];
  if (::pipe(notice_pipe) != 0 || ::pipe(request_pipe) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                          "PATH=/usr/bin:/bin",
                                          "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                                          "handle_abort=0:handle_sigill=0:detect_leaks=0"};
  // "TERM=linux" replaces the default entry, while a bare "TERM" only removes it.
  for (const std::string& entry : options_.environment) {
    const std::string name = entry.substr(0, entry.find('='));
    std::erase_if(environment, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    if (entry.find('=') != std::string::npos) environment.push_back(entry);
  }
  controller_ = ::fork();
  if (controller_ < 0) throw std::runtime_error("fork");
  // Each side closes the pipe ends it does not use, so that the other's death shows as end of
  // file.
  if (controller_ == 0) {
    ::close(master_);
    ::close(notice_pipe[0]);
    ::close(request_pipe[1]);
    RunController(slave_, notice_pipe[1], request_pipe[0], argv, environment);
  }
  ::close(notice_pipe[1]);
  ::close(request_pipe[0]);
  notices_ = notice_pipe[0];
  requests_ = request_pipe[1];
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  char kind;
  int value;
  if (!ReadNotice(kind, value, 5000) || kind != 'P') throw std::runtime_error("program did not start");
  program_ = value;
}

PtySession::~PtySession() {
  // After the end was reported the pid is reaped and may belong to another process, so it must not
  // be signalled.
  if (!finished_ && program_ > 0) {
    ::kill(program_, SIGKILL);
    ::kill(program_, SIGCONT);
  }
  // Must come before the waitpid: a controller waiting for a request leaves only on this end of
  // file.
  if (requests_ >= 0) ::close(requests_);
  if (controller_ > 0) ::waitpid(controller_, nullptr, 0);
  for (int fd : {master_, slave_, notices_}) {
    if (fd >= 0) ::close(fd);
  }
}

termios PtySession::Modes() const {
  termios modes{};
  ::tcgetattr(slave_, &modes);
  return modes;
}

// The master does not block. When the program's input is full, its output is pumped meanwhile, or
// both sides could wait for each other.
void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return;
    pollfd p{master_, POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, 5000) <= 0) return;  // the program reads no more
    if (p.revents & POLLIN) PumpOnce(0);
  }
}

void PtySession::Resize(int rows, int columns) {
  screen_.Resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

void PtySession::Signal(int signal_number) { ::kill(program_, signal_number); }

bool PtySession::PumpOnce(Milliseconds timeout) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout)) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  std::string chunk(buffer, static_cast<std::size_t>(n));
  output_ += chunk;
  if (options_.confirm_synchronized_update) {
    const std::string query = "\x1b[?2026$p";
    if (auto at = chunk.find(query); at != std::string::npos) {
      chunk.erase(at, query.size());
      Send("\x1b[?2026;2$y");
    }
  }
  screen_.Feed(chunk);
  std::string answers = screen_.TakeAnswers();
  // Once a session, splits the first palette answer after its ESC: "\x1b" goes out, then after the
  // pause "]4;0;..." and the rest.
  if (const std::size_t at = answers.find("\x1b]4;"); options_.answer_pause > 0 && !answer_paused_ &&
                                                       at != std::string::npos) {
    answer_paused_ = true;
    Send(answers.substr(0, at + 1));
    answers.erase(0, at + 1);
    ::usleep(static_cast<useconds_t>(options_.answer_pause * 1000));
  }
  if (!answers.empty()) Send(answers);
  return true;
}

// The condition is tested before the first read and then at least every 50 ms, even when no output
// comes.
bool PtySession::WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) {
  const Milliseconds deadline = Now() + timeout;
  while (!condition()) {
    const Milliseconds left = deadline - Now();
    if (left <= 0) return false;
    PumpOnce(std::min<Milliseconds>(left, 50));
  }
  return true;
}

void PtySession::Drain(Milliseconds quiet) {
  while (PumpOnce(quiet)) {
  }
}

bool PtySession::ReadNotice(char& kind, int& value, Milliseconds timeout) {
  const Milliseconds deadline = Now() + timeout;
  for (;;) {
    pollfd p{notices_, POLLIN, 0};
    const Milliseconds left = deadline - Now();
    if (left <= 0) return false;
    if (::poll(&p, 1, 20) > 0) {
      Notice notice{};
      if (::read(notices_, &notice, sizeof notice) != sizeof notice) return false;
      kind = notice.kind;
      value = notice.value;
      return true;
    }
    PumpOnce(0);  // keep the terminal flowing meanwhile
  }
}

// Takes the next notice whatever its kind, so a program that ended instead gives false and its 'X'
// is used up.
bool PtySession::WaitForStop(Milliseconds timeout) {
  char kind;
  int value;
  if (!ReadNotice(kind, value, timeout)) return false;
  Drain(50);
  return kind == 'S';
}

void PtySession::Continue() { WriteAll(requests_, "c"); }

PtyExit PtySession::WaitForExit(Milliseconds timeout) {
  PtyExit result;
  char kind;
  int status;
  if (!ReadNotice(kind, status, timeout) || kind != 'X') return result;
  finished_ = true;
  // Collects what the program wrote just before it ended, such as the sequences that restore the
  // screen.
  Drain(50);
  // On Linux, exit code 2 arrives as wait status 512, and death by SIGSEGV without a core dump as
  // 11.
  if (WIFEXITED(status)) {
    result.exited = true;
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal_number = WTERMSIG(status);
  }
  return result;
}

}  // namespace kelmar::testing
