/*
 * Starts the door as a child process holding one end of a loopback connection, and plays the
 * caller on the other. PumpOnce reads what arrives, keeps it raw in wire_ and hands it to Decode,
 * which splits it into telnet commands, answered by Answer, and data for the terminal. The
 * connection is read only while WaitUntil, WaitForExit or a blocked SendRaw pumps it, so a test
 * has to call one of them to see progress. caller_ is -1 once either side has closed the
 * connection, and finished_ is set once the child has been reaped.
 */
#include "tests/door/DoorCaller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/TempDirectory.h"

namespace kelmar::testing {

namespace {

// Decode tests for a verb by range, so kWill to kDont must stay consecutive.
constexpr std::uint8_t kIac = 0xFF, kSb = 0xFA, kWill = 0xFB, kWont = 0xFC, kDo = 0xFD, kDont = 0xFE;
constexpr std::uint8_t kEcho = 1, kSuppressGoAhead = 3;
// What libvterm answers to CSI c, and what SyncTERM answers instead.
constexpr std::string_view kVtermAttributes = "\x1b[?1;2c";
constexpr std::string_view kCtermAttributes = "\x1b[=67;84;101;114;109;1;316c";

// The steady clock keeps the deadlines right when the system time is changed.
Milliseconds Now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Two ends of one TCP connection on loopback: the caller's, closed on
// exec, and the door's, inherited.
void ConnectedPair(int& caller, int& door) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 at bind, so the kernel picks a free one; getsockname reads it back for the
  // connect below.
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no listening socket on loopback");
  }
  caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The backlog lets connect finish before accept is called, so one thread can make both ends.
  if (caller < 0 || ::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot connect on loopback");
  }
  // The accepted socket does not take over SOCK_CLOEXEC, so it stays open across execve in the
  // door.
  door = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  if (door < 0) throw std::runtime_error("cannot accept on loopback");
}

}  // namespace

// terminal_ takes its rows from options_, which therefore has to be declared before it in the
// class.
DoorCaller::DoorCaller(const std::string& program, const std::string& name, DoorCallerOptions options)
    : options_(std::move(options)), terminal_(options_.rows, 80) {
  const std::filesystem::path here = std::filesystem::current_path();
  log_ = here / (name + ".log");
  private_root_ = options_.private_root.empty() ? here / (name + "-private") : options_.private_root;
  std::filesystem::create_directories(private_root_);
  int door_end = -1;
  ConnectedPair(caller_, door_end);
  const std::string drop_file = (here / (name + ".door32.sys")).string();
  // The door's descriptor goes in as a plain number: fork copies the descriptor table and execve
  // keeps this entry, so the number means the same socket in the child.
  WriteFile(drop_file, std::to_string(options_.comm) + "\r\n" + std::to_string(door_end) + "\r\n38400\r\nTest BBS\r\n7\r\nReal Name\r\n" +
                           options_.handle + "\r\n100\r\n" + std::to_string(options_.minutes_left) + "\r\n" +
                           std::to_string(options_.emulation) + "\r\n" + std::to_string(options_.node) + "\r\n");

  std::vector<std::string> argv = {program, "--door", drop_file};
  argv.insert(argv.end(), options_.arguments.begin(), options_.arguments.end());
  // This is the whole environment, nothing being inherited from the test. The ASAN options leave
  // the fatal signals to the door's own handling and turn the leak check off.
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C", "TMPDIR=" + private_root_.string(),
                                          "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                                          "handle_abort=0:handle_sigill=0:detect_leaks=0"};
  environment.insert(environment.end(), options_.environment.begin(), options_.environment.end());
  // The pointers lead into argv and environment, so neither may change before execve. With all of
  // it built before the fork, the child has only system calls left to make.
  std::vector<char*> args, env;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : environment) env.push_back(e.data());
  env.push_back(nullptr);
  const std::string log = log_.string();

  door_ = ::fork();
  if (door_ < 0) throw std::runtime_error("fork");
  if (door_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Status 120 means the child could not open its standard files, 127 that execve failed.
    if (null < 0 || err < 0) ::_exit(120);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  ::close(door_end);
  ::fcntl(caller_, F_SETFL, ::fcntl(caller_, F_GETFL) | O_NONBLOCK);
}

DoorCaller::~DoorCaller() {
  // A child not yet reaped is killed and waited for, so a failed test leaves neither a running
  // door nor a zombie.
  if (!finished_ && door_ > 0) {
    ::kill(door_, SIGKILL);
    ::waitpid(door_, nullptr, 0);
  }
  if (caller_ >= 0) ::close(caller_);
}

void DoorCaller::SendRaw(std::string_view bytes) {
  while (!bytes.empty() && caller_ >= 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a SIGPIPE
    // that would end the test program.
    const ssize_t n = ::send(caller_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    PumpOnce(10);  // the door may wait for its output to be read first
  }
}

void DoorCaller::Type(std::string_view keys) {
  std::string wire;
  for (const char c : keys) {
    wire += c;
    if (static_cast<std::uint8_t>(c) == kIac) wire += c;
    if (c == '\r') wire += '\0';
  }
  SendRaw(wire);
}

void DoorCaller::Answer(std::uint8_t verb, std::uint8_t option) {
  // A client that agrees to the door's echo and character mode and wants
  // nothing else; each request is answered once, so no answer loops.
  static constexpr std::uint8_t kNone = 0;
  std::uint8_t answer = kNone;
  // WILL is answered DO or DONT, DO is answered WONT, and WONT and DONT get no reply.
  if (verb == kWill) answer = option == kEcho || option == kSuppressGoAhead ? kDo : kDont;
  if (verb == kDo) answer = kWont;
  if (answer == kNone) return;
  const std::string reply = {static_cast<char>(kIac), static_cast<char>(answer), static_cast<char>(option)};
  SendRaw(reply);
}

// A command cut off at the end of a read waits in pending_ and is put before the next bytes. If
// one read ends in FF and the next starts FD 01, the second call sees FF FD 01, records it and
// replies FF FC 01.
void DoorCaller::Decode(std::string_view bytes) {
  const std::string in = pending_ + std::string(bytes);
  pending_.clear();
  std::string data;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<std::uint8_t>(in[i]);
    if (c != kIac) {
      data += in[i++];
      continue;
    }
    if (i + 1 == in.size()) {
      pending_ = in.substr(i);
      break;
    }
    const auto command = static_cast<std::uint8_t>(in[i + 1]);
    std::size_t length = 2;
    if (command == kIac) {
      data += in[i];
      i += 2;
      continue;
    }
    if (command >= kWill && command <= kDont) {
      length = 3;
    } else if (command == kSb) {
      const std::size_t end = in.find("\xFF\xF0", i + 2);
      // Without its end a subnegotiation gets a length past the input, so the check below keeps it
      // in pending_.
      length = end == std::string::npos ? in.size() + 1 : end + 2 - i;
    }
    if (i + length > in.size()) {
      pending_ = in.substr(i);
      break;
    }
    commands_.push_back(in.substr(i, length));
    // Only the four verbs give a length of 3; the shortest subnegotiation, IAC SB IAC SE, has 4.
    if (length == 3) Answer(command, static_cast<std::uint8_t>(in[i + 2]));
    i += length;
  }
  terminal_.Feed(data);
  std::string answers = terminal_.Screen().TakeAnswers();
  if (options_.cterm) {
    // The replacement does not contain the text searched for, so the loop ends.
    for (std::size_t at; (at = answers.find(kVtermAttributes)) != std::string::npos;) {
      answers.replace(at, kVtermAttributes.size(), kCtermAttributes);
    }
  }
  SendRaw(answers);
}

bool DoorCaller::PumpOnce(Milliseconds timeout) {
  // With the connection gone this only sleeps, which keeps WaitUntil and WaitForExit from spinning
  // until their deadline.
  if (caller_ < 0) {
    ::poll(nullptr, 0, static_cast<int>(timeout));
    return false;
  }
  pollfd p{caller_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout)) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::recv(caller_, buffer, sizeof buffer, 0);
  if (n <= 0) {
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // The door has closed its end: nothing more comes.
      ::close(caller_);
      caller_ = -1;
    }
    return false;
  }
  // Decode may send, and a blocked send reads again through PumpOnce, so the bytes are recorded
  // first to keep wire_ in order of arrival.
  wire_.append(buffer, static_cast<std::size_t>(n));
  Decode({buffer, static_cast<std::size_t>(n)});
  return true;
}

bool DoorCaller::WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) {
  const Milliseconds deadline = Now() + timeout;
  while (!condition()) {
    const Milliseconds left = deadline - Now();
    if (left <= 0) return false;
    // Waits are cut to 50 ms at most, so the condition is tried again even when nothing arrives.
    PumpOnce(std::min<Milliseconds>(left, 50));
  }
  return true;
}

void DoorCaller::HangUp(bool reset) {
  if (caller_ < 0) return;
  if (reset) {
    // Lingering for zero seconds makes close send a reset instead of an orderly end.
    const linger now{1, 0};
    ::setsockopt(caller_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  ::close(caller_);
  caller_ = -1;
}

void DoorCaller::Signal(int signal_number) {
  // Once reaped, the process number may belong to another process, so it is not signalled.
  if (!finished_) ::kill(door_, signal_number);
}

// Reading goes on while waiting, since a door blocked on its output could not exit. On timeout the
// result is the initial one, not exited with status -1.
DoorExit DoorCaller::WaitForExit(Milliseconds timeout) {
  const Milliseconds deadline = Now() + timeout;
  while (!finished_ && Now() < deadline) {
    int status = 0;
    if (::waitpid(door_, &status, WNOHANG) == door_) {
      finished_ = true;
      // A door ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137 with exited
      // false.
      exit_ = {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
      break;
    }
    PumpOnce(20);
  }
  // What was still on its way.
  while (PumpOnce(20)) {
  }
  return exit_;
}

std::string DoorCaller::Log() const { return ReadFile(log_); }

}  // namespace kelmar::testing
