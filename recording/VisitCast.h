#pragma once
// A visit as the output events of an asciicast: each screen the reader
// showed, drawn in 24-bit colour by the terminal host's own encoder on an
// 80x25 terminal from its top-left cell. Players do not follow the palette
// sequences of palette mode, so a recording never uses them.
//
// A fade changes the colours of every cell at every DAC step, and in true
// colour each step is a screen's worth of bytes, a hundred a second. The
// recording keeps the steps of a fade (frames that change nothing but the
// colours) at most one in 40 ms, 25 a second, and always the last of a
// burst of frames, so a fade keeps its time and ends on its exact last
// step. A new picture (cells or cursor moved) is always kept, and of the
// frames shown at one moment only the last, as no one sees the others.
// A frame is held back until what follows it, a wait of the reader's or
// the end says how long it showed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/terminal/FrameEncoder.h"
#include "recording/AsciicastWriter.h"
#include "vga/TextScreen.h"

namespace kelmar {

// The least time between two steps of a fade in a recording, but for the
// last of a burst.
inline constexpr Milliseconds kCastFrameSpacing = 40;

// The header of a visit's recording: 80x25 in the VGA's colours at
// `timestamp` (Unix seconds). Its title is the magazine's own, from its
// contents (code page 437), else the magazine's file name; term is the TERM
// the session ran in ("" leaves it out).
AsciicastHeader VisitCastHeader(std::int64_t timestamp, std::optional<std::string_view> contents_title,
                                std::string_view magazine_file, std::string term);

class VisitCast {
 public:
  // Takes each event: its time (milliseconds from the start) and its bytes.
  using Output = std::function<void(Milliseconds time, std::string_view bytes)>;

  explicit VisitCast(Output output);

  // A screen as presented; its time (from the start) never falls.
  void Frame(const TextScreen& screen);
  // The reader shows nothing before `deadline` (kNoDeadline: before a
  // key): the frame held back goes out if that shows it is to be kept.
  void Waiting(Milliseconds deadline);
  // The visit is over: a frame held back goes out.
  void Finish();

 private:
  // Whether the frame held back is kept, when the next frame comes at
  // `next` or later.
  bool Kept(Milliseconds next) const;
  void WriteHeld();

  Output output_;
  FrameEncoder encoder_{ColourMode::kTrueColour};
  std::optional<TextScreen> written_;  // the last frame that went out
  std::optional<TextScreen> held_;
  std::string bytes_;
};

}  // namespace kelmar
