/*
 * Keeps unsent bytes in one buffer, with an offset marking how far the descriptor has taken them.
 * Append, CutShort and an encoding frame fill that buffer, and WriteWaiting alone writes from it.
 * WriteSome lets the offered frame encode into it only once it is empty, while Finish repeats
 * WriteWaiting, polling in between, until a deadline.
 */
#include "platform/terminal/TerminalOutput.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/terminal/TerminalSequences.h"
#include "process/EndSignals.h"

namespace kelmar {

TerminalOutput::TerminalOutput(const Clock& clock, int fd, bool owned, WriteCall write)
    : clock_(clock), fd_(fd), owned_(owned), write_(write ? write : ::write) {}

TerminalOutput::~TerminalOutput() { Close(); }

void TerminalOutput::Append(std::string_view bytes) {
  if (!Waiting()) ClearWaiting();
  bytes_ += bytes;
}

void TerminalOutput::OfferFrame(FrameSource frame) { offered_ = std::move(frame); }

TerminalOutput::Sent TerminalOutput::WriteWaiting() {
  if (!Waiting()) return Sent::kAll;
  // A terminal that hung up is not written to again, whatever it takes.
  if (end_signals::HungUp()) {
    Drop();
    return Sent::kGone;
  }
  ssize_t n;
  int error;
  {
    end_signals::HeldSignals held;
    n = write_(fd_, bytes_.data() + written_, bytes_.size() - written_);
    // Copied inside the block, before the destructor of held runs and could change errno.
    error = errno;
  }
  if (n > 0) {
    // With 30 of 100 bytes taken, the next call starts at byte 30; after EAGAIN or EINTR the
    // offset stays put and the result is kPart.
    written_ += static_cast<std::size_t>(n);
  } else if (n < 0 && error != EAGAIN && error != EINTR) {
    Drop();
    return Sent::kGone;
  }
  if (Waiting()) return Sent::kPart;
  ClearWaiting();
  return Sent::kAll;
}

TerminalOutput::Sent TerminalOutput::WriteSome() {
  const Sent sent = WriteWaiting();
  if (sent != Sent::kAll || !offered_) return sent;
  // Taken out before it runs, so a frame is encoded once even if only part of it is then written.
  const FrameSource frame = std::exchange(offered_, nullptr);
  frame(bytes_);
  return WriteWaiting();
}

void TerminalOutput::CutShort() {
  if (!Waiting()) return;
  bytes_.assign(sequences::kCancel);
  // The buffer is now one byte long: an old offset would make it count as sent.
  written_ = 0;
}

TerminalOutput::Sent TerminalOutput::Finish(Milliseconds limit) {
  const Milliseconds deadline = clock_.Now() + limit;
  for (;;) {
    const Sent sent = WriteWaiting();
    if (sent != Sent::kPart) return sent;
    const Milliseconds now = clock_.Now();
    if (now >= deadline) break;
    // Woken early by a signal (EINTR) or by room in the terminal alike.
    pollfd out{fd_, POLLOUT, 0};
    ::poll(&out, 1, static_cast<int>(std::min<Milliseconds>(deadline - now, 60'000)));
  }
  ClearWaiting();
  return Sent::kPart;
}

void TerminalOutput::ClearWaiting() {
  bytes_.clear();
  written_ = 0;
}

void TerminalOutput::Drop() {
  ClearWaiting();
  offered_ = nullptr;
}

void TerminalOutput::Close() {
  Drop();
  if (owned_ && fd_ >= 0) ::close(fd_);
  // Makes a second Close harmless, as when the destructor follows an explicit one.
  owned_ = false;
  fd_ = -1;
}

}  // namespace kelmar
