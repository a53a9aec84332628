#include "screens/PageFile.h"

#include <array>

#include "files/TextFile.h"
#include "palette/Fader.h"
#include "platform/Keyboard.h"
#include "screens/RenderLine.h"

namespace kelmar {

namespace {

constexpr std::uint8_t kFadeStepDelay = 10;
constexpr std::uint8_t kEscape = 27, kEnter = 13;

bool IsLeavingKey(std::uint8_t key) {
  return key == 'Q' || key == kEscape || key == 'q' || key == kEnter;
}

// Tells the watch the position for one call of the pager, and that the
// pager has ended however the call ends.
class PositionShown {
 public:
  explicit PositionShown(const PagerWatch& watch) : watch_(watch) {}
  ~PositionShown() {
    if (watch_) watch_(std::nullopt);
  }
  PositionShown(const PositionShown&) = delete;
  PositionShown& operator=(const PositionShown&) = delete;
  void Set(PagerLineCount top, PagerLineCount lines) {
    if (watch_) watch_(PagerPosition{top, lines});
  }

 private:
  const PagerWatch& watch_;
};

}  // namespace

void DrawPage(Console& console, const PageBuffer& page) {
  for (int row = 1; row <= kPageRows; ++row) {
    console.MoveCursor(1, row);
    RenderLine(console, page[row]);
  }
}

void RefillPage(TextFile& file, PageBuffer& page, PagerLineCount top) {
  for (PagerLineCount i = 0; i < top; ++i) file.SkipLine();
  for (int row = 1; row <= kPageRows; ++row) file.ReadLine(page[row]);
}

bool IsPagerMovementKey(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::kDown:
    case scan::kRight:
    case scan::kUp:
    case scan::kLeft:
    case scan::kPageDown:
    case scan::kPageUp:
    case scan::kEnd:
    case scan::kHome:
      return true;
    default:
      return false;
  }
}

PagerMove MovePage(std::uint8_t scan_code, PagerLineCount top, PagerLineCount lines) {
  const PagerLineCount n = lines;
  PagerLineCount t = top;
  switch (scan_code) {
    case scan::kDown:
    case scan::kRight:
      if (!(t + kPageRows < n)) return {false, t};
      return {true, t + 1};
    case scan::kUp:
    case scan::kLeft:
      t = t - 1;
      if (t <= 0) t = 0;
      return {true, t};
    case scan::kPageDown:
      if (!(t + kPageRows < n)) return {false, t};
      t = t + kPageRows;
      if (t >= n - kPageRows) t = n - kPageRows;
      return {true, t};
    case scan::kPageUp:
      // Stops with the first line on top.
      t = t - kPageRows;
      if (t <= 0) t = 0;
      return {true, t};
    case scan::kEnd:
      return {true, n - kPageRows};
    case scan::kHome:
      // The first line on top, or, on a file shorter than a page, where End
      // puts it, so that a Down afterwards still does not move.
      t = 0;
      if (n < kPageRows) t = n - kPageRows;
      return {true, t};
    default:
      return {false, t};
  }
}

void PageFile(Console& console, Fader& fader, const FileName& name, const PagerWatch& watch) {
  PositionShown position(watch);
  TextFile file(name);
  PageBuffer page;

  // Opening: black screen, count the lines, draw the first page, fade in.
  fader.SavePalette();
  fader.FadeOut(kFadeStepDelay);
  console.ClearScreen();
  PagerLineCount top = 0;
  bool leave = false;
  file.OpenRead();
  PagerLineCount lines = 0;
  while (!file.AtEnd()) {
    file.SkipLine();
    ++lines;
  }
  position.Set(top, lines);
  file.OpenRead();
  for (int i = 1; i <= kPageBufferLines; ++i) file.ReadLine(page[i]);
  DrawPage(console, page);
  fader.FadeIn(kFadeStepDelay);

  // The page loop: after every movement key, whether the page moved or not,
  // the file is opened at its start again and the page drawn again.
  while (!leave) {
    file.OpenRead();
    DrawPage(console, page);
    bool handled = false;
    while (!handled) {
      std::uint8_t key = console.GetKey();
      if (IsLeavingKey(key)) {
        leave = true;
        handled = true;
      }
      if (key != 0) continue;  // a plain key: a leaving one ends both loops, the rest are ignored
      const std::uint8_t scan_code = console.GetKey();
      if (!IsPagerMovementKey(scan_code)) continue;
      handled = true;
      file.OpenRead();
      PagerMove move = MovePage(scan_code, top, lines);
      if (move.refill) {
        top = move.top;
        position.Set(top, lines);
        RefillPage(file, page, top);
      }
    }
  }

  // Closing: the caller finds the screen cleared and black.
  file.CloseFile();
  fader.FadeOut(kFadeStepDelay);
  console.ClearScreen();
}

}  // namespace kelmar
