/*
 * Picks the descriptors that carry the caller's session and wraps their reads and sends.
 * OpenDoorLine prefers the telnet socket named by the drop file and otherwise falls back to
 * StandardLine.
 */
#include "platform/door/DoorLine.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>

namespace kelmar {

namespace {

// The range is checked before the cast, because a handle such as 4294967297 would narrow to 1 and
// pass for standard output.
bool IsSocket(std::int64_t fd) {
  struct stat status {};
  return fd >= 0 && fd <= std::numeric_limits<int>::max() && ::fstat(static_cast<int>(fd), &status) == 0 &&
         S_ISSOCK(status.st_mode);
}

// A description of standard output's terminal or pipe of the door's own,
// made non-blocking without touching the one it shares with the board;
// -1 for anything else (a file, which never blocks anyway).
int OwnOutput() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0 || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) return -1;
  // Opening through /proc makes a new open file description; a dup would share its status flags,
  // so O_NONBLOCK would reach the board's descriptor too.
  return ::open(("/proc/self/fd/" + std::to_string(STDOUT_FILENO)).c_str(),
                O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

DoorLine StandardLine() {
  DoorLine line;
  line.socket = IsSocket(STDIN_FILENO) && IsSocket(STDOUT_FILENO);
  line.telnet = false;
  line.terminal = ::isatty(STDIN_FILENO) == 1;
  if (!line.socket) {
    const int own = OwnOutput();
    if (own >= 0) {
      line.output = own;
      line.owned_output = true;
    }
  }
  return line;
}

}  // namespace

DoorLine OpenDoorLine(const DropFileConnection& connection) {
  if (connection.comm == CommType::kTelnet && IsSocket(connection.handle)) {
    DoorLine line;
    line.input = line.output = static_cast<int>(connection.handle);
    line.socket = line.telnet = true;
    return line;
  }
  DoorLine line = StandardLine();
  // StandardLine sets socket only when both standard input and output are sockets, so telnet never
  // runs over a terminal or pipe.
  line.telnet = connection.comm == CommType::kTelnet && line.socket;
  return line;
}

ssize_t ReadDoorLine(const DoorLine& line, void* buffer, std::size_t size) {
  if (line.socket) return ::recv(line.input, buffer, size, MSG_DONTWAIT);
  return ::read(line.input, buffer, size);
}

ssize_t SendWithoutWaiting(int fd, const void* bytes, std::size_t size) {
  return ::send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace kelmar
