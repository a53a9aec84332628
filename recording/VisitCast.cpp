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
  if (held_ && screen.time - held_->time >= kCastFrameSpacing) Finish();
  if (!last_written_ || screen.time - *last_written_ >= kCastFrameSpacing) {
    held_.reset();
    Write(screen);
  } else {
    held_ = screen;
  }
}

void VisitCast::Waiting(Milliseconds now, Milliseconds deadline) {
  (void)now;
  if (held_ && (deadline == kNoDeadline || deadline - held_->time >= kCastFrameSpacing)) Finish();
}

void VisitCast::Finish() {
  if (!held_) return;
  const TextScreen held = *held_;
  held_.reset();
  Write(held);
}

void VisitCast::Write(const TextScreen& screen) {
  bytes_.clear();
  encoder_.Encode(ComposeFrame(screen, ColourMode::kTrueColour), false, bytes_);
  // A screen that looks as the last one written is no frame.
  if (bytes_.empty()) return;
  last_written_ = screen.time;
  output_(screen.time, bytes_);
}

}  // namespace kelmar
