#pragma once
// What goes to the terminal, and the one policy for a terminal slower than
// the reader: the descriptor is written without blocking, each call sends
// what the terminal takes now, and frames are never queued behind one
// another. A frame offered while bytes are still on their way waits, and
// a newer offer replaces it: only the newest frame is encoded, and only
// once everything before it has gone out whole. So the reader never waits
// for the terminal, and the last frame always lands. At the end the rest
// is waited for within a bound.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace kelmar {

// How long the end waits for a terminal that has stopped reading: past
// this a terminal that is still there counts as lost.
constexpr Milliseconds kLongestLeaveWait = 10'000;

class TerminalOutput {
 public:
  // Writes a frame's bytes into `out`, at the moment the frame begins to
  // go out (an encoder that diffs against what was sent encodes then).
  using FrameSource = std::function<void(std::string& out)>;

  enum class Sent {
    kAll,   // nothing is on its way any more
    kPart,  // the terminal took only part: the rest waits (or, at Finish, was dropped)
    kGone,  // the terminal is gone (a write failed, or SIGHUP came): nothing more goes out
  };

  // How the bytes are written: ::write, or a call of the same shape that
  // writes without blocking where the descriptor itself may not be made
  // non-blocking (a socket shared with another process: send() with
  // MSG_DONTWAIT).
  using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t size);

  // fd is non-blocking, or write does not block on it; it is closed at
  // Close where owned. The clock bounds Finish.
  TerminalOutput(const Clock& clock, int fd, bool owned, WriteCall write = nullptr);
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  int Descriptor() const { return fd_; }
  // Bytes on their way to the terminal, not yet taken.
  bool Waiting() const { return written_ < bytes_.size(); }

  // Bytes that go out after whatever is already on its way.
  void Append(std::string_view bytes);
  // A new frame, to begin as soon as nothing is on its way; it replaces a
  // frame offered before it that has not begun.
  void OfferFrame(FrameSource frame);
  // Writes what the terminal takes now; once all that was on its way has
  // gone, begins the offered frame and writes what it can of it.
  Sent WriteSome();

  // The end's part: the rest of what is on its way is dropped, and where
  // any was waiting a CAN goes in its place, which ends a sequence cut off
  // in the middle. The offered frame stays offered.
  void CutShort();
  // Writes what is on its way (no offered frame), waiting up to `limit`
  // for a terminal that does not take it; what it has not taken by then
  // is dropped.
  Sent Finish(Milliseconds limit);
  // Drops everything, the offered frame too: the terminal is gone.
  void Drop();
  // Drops everything and closes the descriptor where owned.
  void Close();

 private:
  Sent WriteWaiting();
  void ClearWaiting();

  const Clock& clock_;
  int fd_;
  bool owned_;
  WriteCall write_;
  std::string bytes_;
  std::size_t written_ = 0;
  FrameSource offered_;
};

}  // namespace kelmar
