#pragma once
// The caller's connection as the drop file gives it: a telnet socket the
// board has handed down, or standard input and output. The door reads and
// writes it without ever blocking on it, and without changing anything
// that the board shares with it: the socket's file status flags stay as
// they are (sends wait for nothing by themselves), and it is never shut
// down, only closed, so the board's own descriptor keeps the call.
#include <sys/types.h>

#include <cstddef>

#include "platform/door/DropFile.h"

namespace kelmar {

struct DoorLine {
  int input = 0;
  int output = 1;
  // output is a descriptor of the door's own, opened without blocking on
  // the same terminal or pipe as standard output, and closed at the end.
  bool owned_output = false;
  bool socket = false;    // read and written with recv and send
  bool telnet = false;    // the telnet protocol runs over it
  bool terminal = false;  // input is a terminal, in raw mode while the door runs
};

// The line for a connection that is not serial. A telnet handle that is
// no socket (a board that wrote a handle of its own world, or none) falls
// back to standard input and output, which carry telnet where they are a
// socket themselves.
DoorLine OpenDoorLine(const DropFileConnection& connection);

// Reads what has come without waiting: the byte count, 0 at the end of
// the connection, -1 with errno (EAGAIN: nothing yet).
ssize_t ReadDoorLine(const DoorLine& line, void* buffer, std::size_t size);

// send() that neither blocks nor raises SIGPIPE, for the socket's output.
ssize_t SendWithoutWaiting(int fd, const void* bytes, std::size_t size);

}  // namespace kelmar
