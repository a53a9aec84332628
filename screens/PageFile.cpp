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

std::optional<PagerPosition> current_position;

// Keeps the current position up to date for one call of the pager, and
// empty again however the call ends.
class PositionShown {
 public:
  PositionShown() = default;
  ~PositionShown() { current_position.reset(); }
  PositionShown(const PositionShown&) = delete;
  PositionShown& operator=(const PositionShown&) = delete;
  void Set(PagerLineCount top, PagerLineCount lines) { current_position = PagerPosition{top, lines}; }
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
      t = t - kPageRows;
      if (t <= 1) t = 1;
      return {true, t};
    case scan::kEnd:
      return {true, n - kPageRows};
    case scan::kHome:
      t = 1;
      if (n - kPageRows <= 1) t = n - kPageRows;
      return {true, t};
    default:
      return {false, t};
  }
}

std::optional<PagerPosition> CurrentPagerPosition() { return current_position; }

void PageFile(Console& console, const std::string& name) {
  PositionShown position;
  Machine& machine = console.GetMachine();
  TextFile file(name);
  PageBuffer page;

  // Opening: black screen, count the lines, draw the first page, fade in.
  SavePalette(machine);
  FadeOut(machine, kFadeStepDelay);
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
  FadeIn(machine, kFadeStepDelay);

  // The page loop: every movement key reopens the file and redraws the page.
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
      if (key != 0) continue;  // a leaving key ends the loop; others do nothing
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
  FadeOut(machine, kFadeStepDelay);
  console.ClearScreen();
}

}  // namespace kelmar
