/*
 * Thins a stream of screens into terminal output events, and makes the recording's header. One
 * frame at a time waits in held_; the next frame or a wait gives the time that decides whether it
 * goes out, and Finish sends it regardless. The encoder carries its state from one written frame
 * to the next.
 */
#include "recording/VisitCast.h"

#include "platform/Cp437.h"
#include "platform/FrontEnd.h"

namespace kelmar {

AsciicastHeader VisitCastHeader(std::int64_t timestamp, std::optional<std::string_view> contents_title,
                                std::string_view magazine_file, std::string term) {
  AsciicastHeader header;
  header.timestamp = timestamp;
  header.term = std::move(term);
  if (contents_title) {
    for (const char c : *contents_title) {
      char utf8[4];
      header.title.append(utf8, AppendUtf8(utf8, kCp437ToUnicode[static_cast<unsigned char>(c)]));
    }
  } else {
    const std::size_t slash = magazine_file.rfind('/');
    header.title = magazine_file.substr(slash == std::string_view::npos ? 0 : slash + 1);
  }
  return header;
}

VisitCast::VisitCast(Output output) : output_(std::move(output)) {
  encoder_.Reset(ScreenOrigin{1, 1, kScreenRows}, kScreenColumns);
}

void VisitCast::Frame(const TextScreen& screen) {
  // A frame held back that the next one follows at the same moment is left
  // out: nobody saw it.
  if (held_ && screen.time > held_->time && Kept(screen.time)) WriteHeld();
  held_ = screen;
}

void VisitCast::Waiting(Milliseconds deadline) {
  if (held_ && deadline > held_->time && Kept(deadline)) WriteHeld();
}

void VisitCast::Finish() {
  if (held_) WriteHeld();
}

// Needs a held frame. With colour-only changes, a frame written at 0 and one held at 10, a next
// time of 20 drops the held one, while 50 leaves a gap of 40 and keeps it.
bool VisitCast::Kept(Milliseconds next) const {
  if (!written_) return true;
  const bool new_picture = held_->cells != written_->cells || held_->cursor != written_->cursor;
  const bool last_of_burst = next == kNoDeadline || next - held_->time >= kCastFrameSpacing;
  return new_picture || last_of_burst || held_->time - written_->time >= kCastFrameSpacing;
}

void VisitCast::WriteHeld() {
  const TextScreen screen = *held_;
  held_.reset();
  bytes_.clear();
  encoder_.Encode(ComposeFrame(screen, ColourMode::kTrueColour), false, bytes_);
  // A screen that looks as the last one written is no frame.
  if (bytes_.empty()) return;
  written_ = screen;
  output_(screen.time, bytes_);
}

}  // namespace kelmar
