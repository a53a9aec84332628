#include "recording/GifRecording.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/Dac.h"
#include "vga/CursorBlink.h"
#include "vga/TextModeRenderer.h"
#include "vga/VgaCursor.h"

namespace kelmar {

namespace {

constexpr PictureSize kScreenDots{kVgaWidth, kVgaHeight};
// The GIF's delay field holds 16 bits; longer frames go out in parts.
constexpr int kLongestDelay = 65535, kDelayPart = 60000;

// What the adapter shows at a moment: a screen (none before the first) and
// the cursor's phase.
struct Moment {
  Milliseconds time = 0;  // from the start
  const TextScreen* screen = nullptr;
  bool cursor_on = true;
};

// A picture in the GIF's terms: each pixel an index into the screen's 16
// colours. Text colours that show the same colour share the index of the
// first of them, so that a screen faded to one colour is one colour.
struct Picture {
  std::vector<std::uint8_t> pixels;
  std::array<Rgb888, 16> colours{};

  Rgb888 At(std::size_t i) const { return colours[pixels[i]]; }
};

bool LookSame(const Picture& a, const Picture& b) {
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (!(a.At(i) == b.At(i))) return false;
  }
  return true;
}

// Draws moments through the window's renderer.
class Painter {
 public:
  Painter(const VgaFont& font, PictureShape shape)
      : font_(font),
        shape_(shape),
        height_(static_cast<int>(ShapedLines(kVgaHeight, kScreenDots, shape))),
        rgb_(kVgaBytes) {}

  int Height() const { return height_; }

  void Paint(const Moment& moment, Picture& picture) {
    static const TextScreen kBlack = [] {
      TextScreen black;
      black.colours.fill(Rgb888{});
      return black;
    }();
    const TextScreen& screen = moment.screen ? *moment.screen : kBlack;
    // The renderer draws each text colour as a colour that says its index.
    TextScreen indexed = screen;
    for (std::size_t i = 0; i < 16; ++i) {
      std::size_t first = 0;
      while (!(screen.colours[first] == screen.colours[i])) ++first;
      indexed.colours[i] = Rgb888{static_cast<std::uint8_t>(first), 0, 0};
    }
    RenderTextMode(indexed, moment.cursor_on, font_, rgb_);
    picture.colours = screen.colours;
    picture.pixels.resize(static_cast<std::size_t>(kVgaWidth) * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
      const std::size_t line = DotLineShown(static_cast<std::uint64_t>(y), kScreenDots, shape_);
      const std::uint8_t* from = rgb_.data() + line * kVgaWidth * 3;
      std::uint8_t* to = picture.pixels.data() + static_cast<std::size_t>(y) * kVgaWidth;
      for (int x = 0; x < kVgaWidth; ++x) to[x] = from[static_cast<std::size_t>(x) * 3];
    }
  }

 private:
  const VgaFont& font_;
  PictureShape shape_;
  int height_;
  std::vector<std::uint8_t> rgb_;
};

// Whether two moments are sure to look the same without drawing them.
bool SameInputs(const Moment& a, const Moment& b) {
  if (a.screen == nullptr || b.screen == nullptr) return a.screen == b.screen && a.cursor_on == b.cursor_on;
  const TextScreen& s = *a.screen;
  const TextScreen& t = *b.screen;
  const bool cursor_matters = CursorOnScreen(s.cursor);
  return s.cells == t.cells && s.cursor == t.cursor && s.colours == t.colours &&
         (!cursor_matters || a.cursor_on == b.cursor_on);
}

// A moment's time in whole hundredths from the start, the nearest.
int Hundredths(Milliseconds time) { return static_cast<int>((time + 5) / 10); }

struct PlannedFrame {
  int start = 0;  // in hundredths from the start
  Moment moment;
};

// Chooses the frames: each starts at the hundredth of a change, but no
// sooner than two hundredths after the one before, and shows the screen
// of the moment it starts; a screen that would show for less is left out.
class FramePlan {
 public:
  FramePlan(Painter& painter, const Moment& first) : painter_(painter) {
    painter_.Paint(first, shown_);
    latest_ = shown_;
    latest_moment_ = first;
    frames_.push_back({0, first});
  }

  void Change(const Moment& moment) {
    if (SameInputs(moment, latest_moment_)) return;
    painter_.Paint(moment, candidate_);
    if (LookSame(candidate_, latest_)) {
      latest_moment_ = moment;
      return;
    }
    const int at = Hundredths(moment.time);
    if (at > latest_at_) {
      // The latest picture holds from its own hundredth until this one:
      // it gets a frame if one can start in that time.
      const int from = std::max(frames_.back().start + kGifShortestDelay, latest_at_);
      if (from <= at - 1 && !LookSame(latest_, shown_)) {
        frames_.push_back({from, latest_moment_});
        shown_ = latest_;
      }
    }
    std::swap(latest_, candidate_);
    latest_moment_ = moment;
    latest_at_ = at;
  }

  // The frames of a visit that lasts `length` hundredths: the last shows
  // the last screen for at least two of them.
  std::vector<PlannedFrame> Finish(int length) {
    if (!LookSame(latest_, shown_)) {
      frames_.push_back({std::max(frames_.back().start + kGifShortestDelay, latest_at_), latest_moment_});
    }
    // Too little time left for the last frame: it starts sooner, or takes
    // the place of the one before.
    while (frames_.size() >= 2 && length - frames_.back().start < kGifShortestDelay) {
      PlannedFrame& last = frames_.back();
      const int before = frames_[frames_.size() - 2].start;
      if (length - kGifShortestDelay >= before + kGifShortestDelay) {
        last.start = length - kGifShortestDelay;
        break;
      }
      last.start = before;
      frames_.erase(frames_.end() - 2);
      if (frames_.size() >= 2) {
        painter_.Paint(frames_[frames_.size() - 2].moment, shown_);
        painter_.Paint(frames_.back().moment, candidate_);
        if (LookSame(shown_, candidate_)) frames_.pop_back();
      }
    }
    return std::move(frames_);
  }

 private:
  Painter& painter_;
  std::vector<PlannedFrame> frames_;
  Picture shown_;   // what the last planned frame shows
  Picture latest_;  // the picture of the latest change
  Moment latest_moment_;
  int latest_at_ = 0;
  Picture candidate_;
};

// The moments at which the picture may change, in order: every screen, and
// every change of the cursor's phase while a screen shows the cursor.
void WalkMoments(std::span<const TextScreen> screens, Milliseconds start, Milliseconds end, FramePlan& plan) {
  std::size_t next = 0;
  const TextScreen* screen = nullptr;
  while (next < screens.size() && screens[next].time <= start) screen = &screens[next++];
  Milliseconds t = 0;  // from the start
  constexpr Milliseconds kNever = std::numeric_limits<Milliseconds>::max();
  while (true) {
    const Milliseconds screen_due = next < screens.size() ? screens[next].time - start : kNever;
    const Milliseconds cursor_due =
        screen != nullptr && CursorOnScreen(screen->cursor) ? NextCursorChange(t) : kNever;
    t = std::min(screen_due, cursor_due);
    if (t > end - start) return;
    if (screen_due <= cursor_due) screen = &screens[next++];
    plan.Change({t, screen, CursorOnAt(t)});
  }
}

struct GifCloser {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

class GifWriter {
 public:
  GifWriter(int width, int height, const std::array<Rgb888, 16>& global, bool loop) : width_(width) {
    int error = 0;
    gif_.reset(EGifOpen(&bytes_, &GifWriter::Append, &error));
    if (!gif_) throw std::runtime_error(std::string("giflib cannot start a GIF: ") + GifErrorString(error));
    EGifSetGifVersion(gif_.get(), true);
    global_ = global;
    const ColourMap map(global);
    Check(EGifPutScreenDesc(gif_.get(), width, height, 8, 0, map.get()));
    if (loop) {
      static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
      static const GifByteType kForEver[] = {1, 0, 0};  // sub-block 1: loop count 0, for ever
      Check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE));
      Check(EGifPutExtensionBlock(gif_.get(), sizeof kApplication, kApplication));
      Check(EGifPutExtensionBlock(gif_.get(), sizeof kForEver, kForEver));
      Check(EGifPutExtensionTrailer(gif_.get()));
    }
  }

  // The picture's pixels in the rectangle, shown for `delay` hundredths.
  void Frame(const Picture& picture, int left, int top, int width, int height, int delay) {
    while (delay > kLongestDelay) {
      // A long frame's later parts change nothing: one pixel drawn again.
      Image(picture, left, top, width, height, kDelayPart);
      left = left + width - 1;
      top = top + height - 1;
      width = height = 1;
      delay -= kDelayPart;
    }
    Image(picture, left, top, width, height, delay);
  }

  std::string Close() {
    int error = 0;
    const int result = EGifCloseFile(gif_.release(), &error);
    if (result != GIF_OK) {
      throw std::runtime_error(std::string("giflib cannot end the GIF: ") + GifErrorString(error));
    }
    return std::move(bytes_);
  }

 private:
  struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
  };
  struct ColourMap : std::unique_ptr<ColorMapObject, MapFree> {
    explicit ColourMap(const std::array<Rgb888, 16>& colours) {
      std::array<GifColorType, 16> entries{};
      for (std::size_t i = 0; i < 16; ++i) entries[i] = {colours[i].red, colours[i].green, colours[i].blue};
      reset(GifMakeMapObject(16, entries.data()));
      if (!get()) throw std::runtime_error("giflib cannot make a colour table");
    }
  };

  static int Append(GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<std::string*>(gif->UserData);
    bytes->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
  }

  void Check(int result) {
    if (result != GIF_OK) {
      throw std::runtime_error(std::string("giflib cannot write the GIF: ") + GifErrorString(gif_->Error));
    }
  }

  void Image(const Picture& picture, int left, int top, int width, int height, int delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    if (picture.colours == global_) {
      // giflib keeps a copy of the last frame's own colours and forgets it,
      // without freeing it, when a frame has none.
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
      Check(EGifPutImageDesc(gif_.get(), left, top, width, height, false, nullptr));
    } else {
      const ColourMap map(picture.colours);
      Check(EGifPutImageDesc(gif_.get(), left, top, width, height, false, map.get()));
    }
    for (int y = top; y < top + height; ++y) {
      line_.assign(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width_ + left,
                   picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width_ + left + width);
      Check(EGifPutLine(gif_.get(), line_.data(), width));
    }
  }

  int width_;
  std::string bytes_;
  std::unique_ptr<GifFileType, GifCloser> gif_;
  std::array<Rgb888, 16> global_{};
  std::vector<GifPixelType> line_;
};

}  // namespace

std::string RecordGif(std::span<const TextScreen> screens, Milliseconds start, Milliseconds end,
                      const VgaFont& font, const GifRecordingOptions& options) {
  if (end < start) throw std::invalid_argument("a GIF cannot end before it starts");
  for (std::size_t i = 1; i < screens.size(); ++i) {
    if (screens[i].time < screens[i - 1].time) throw std::invalid_argument("the screens' times fall");
  }
  Painter painter(font, options.shape);
  const TextScreen* first = nullptr;
  for (const TextScreen& screen : screens) {
    if (screen.time > start) break;
    first = &screen;
  }
  FramePlan plan(painter, {0, first, CursorOnAt(0)});
  WalkMoments(screens, start, end, plan);
  const int length = Hundredths(end - start);
  const std::vector<PlannedFrame> frames = plan.Finish(length);

  const Dac power_on;
  std::array<Rgb888, 16> global{};
  for (int i = 0; i < 16; ++i) global[static_cast<std::size_t>(i)] = To8bit(power_on.TextColour(i));
  GifWriter gif(kVgaWidth, painter.Height(), global, options.loop);
  Picture before, picture;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    painter.Paint(frames[k].moment, picture);
    const int until = k + 1 < frames.size() ? frames[k + 1].start : length;
    const int delay = std::max(until - frames[k].start, frames.size() == 1 ? kGifShortestDelay : 0);
    // The rectangle of pixels that look different from the frame before.
    int left = 0, top = 0, right = kVgaWidth - 1, bottom = painter.Height() - 1;
    if (k > 0) {
      left = kVgaWidth, top = painter.Height(), right = -1, bottom = -1;
      for (int y = 0; y < painter.Height(); ++y) {
        for (int x = 0; x < kVgaWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kVgaWidth + static_cast<std::size_t>(x);
          if (picture.At(i) == before.At(i)) continue;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
      if (right < 0) left = top = right = bottom = 0;  // nothing changed: one pixel
    }
    gif.Frame(picture, left, top, right - left + 1, bottom - top + 1, delay);
    std::swap(before, picture);
  }
  return gif.Close();
}

}  // namespace kelmar
