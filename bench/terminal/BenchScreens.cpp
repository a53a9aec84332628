/*
 * Paints test screens into video memory, dims the DAC for fades, and counts the bytes that a
 * terminal update is measured against. LowerBound walks the shown cells in reading order and adds
 * up cursor moves, glyphs and colour codes, carrying the cursor and the colours last set from cell
 * to cell. It builds colour codes only to take their length; nothing is sent.
 */
#include "bench/terminal/BenchScreens.h"

#include <optional>
#include <random>
#include <string>

#include "platform/Cp437.h"

namespace kelmar::bench {

void PaintColourful(VideoMemory& video) {
  static const std::string glyphs =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?-"
      "\xB0\xB1\xB2\xDB\xDC\xDF\xC4\xCD\xB3\xBA\xC9\xBB\xC8\xBC\xDA\xBF\xC0\xD9\xFE\x07\x10\x11";
  // The fixed seed restarts the same sequence at each call, so repeated runs draw the same screen.
  std::mt19937 random(2024);
  int i = 0;
  while (i < kScreenCells) {
    const int run = 1 + static_cast<int>(random() % 12);
    const std::uint8_t attribute = MakeAttribute(static_cast<int>(random() % 16), static_cast<int>(random() % 8));
    for (int k = 0; k < run && i < kScreenCells; ++k, ++i) {
      video.Cells()[i] = {static_cast<std::uint8_t>(glyphs[random() % glyphs.size()]), attribute};
    }
  }
  video.SetCursor({1, 25});
}

void PaintEveryCellDifferent(VideoMemory& video) {
  for (int i = 0; i < kScreenCells; ++i) {
    video.Cells()[i] = {static_cast<std::uint8_t>(i % 256),
                        MakeAttribute(i % 16, (i / 16 + i / 256 + 1) % 8)};
  }
  video.SetCursor({1, 25});
}

void SetFadeLevel(Dac& dac, int level) {
  // Scaling starts from a fresh Dac, not from the one passed in, so successive levels do not
  // compound. A component of 42 at level 31 becomes 42 * 31 / 63 = 20, rounded down.
  const Dac power_on;
  for (int entry = 0; entry < 64; ++entry) {
    const Rgb666 c = power_on.Read(static_cast<std::uint8_t>(entry));
    dac.Write(static_cast<std::uint8_t>(entry),
              {Sixbit(c.red.Value() * level / 63), Sixbit(c.green.Value() * level / 63),
               Sixbit(c.blue.Value() * level / 63)});
  }
}

namespace {

// Gives the parameters without "ESC [" and "m", so that two can share one sequence. The mode
// decides how c is read: colour 12 as a palette background is 90 + 10 + 4 = 104, while 0xAA5500 in
// true colour ends in 170;85;0.
std::string ColourText(TerminalColour c, ColourMode mode, bool foreground) {
  switch (mode) {
    case ColourMode::kTerminalPalette:
      return std::to_string((c < 8 ? 30 : 90) + (foreground ? 0 : 10) + c % 8);
    case ColourMode::kPalette256:
      return (foreground ? "38;5;" : "48;5;") + std::to_string(c);
    case ColourMode::kTrueColour:
      break;
  }
  return (foreground ? "38;2;" : "48;2;") + std::to_string((c >> 16) & 0xFF) + ";" +
         std::to_string((c >> 8) & 0xFF) + ";" + std::to_string(c & 0xFF);
}

std::size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The shortest of: absolute (CSI r;c H), forward on the row (CSI n C),
// CR with LFs and then forward.
std::size_t ShortestMove(std::optional<std::pair<int, int>> from, int row, int column) {
  // Coordinates equal to 1 can be left out when the column is 1: "ESC [ H" is 3 bytes, row 5
  // column 10 takes 4 + 1 + 2 = 7.
  std::size_t best = column == 1 ? (row == 1 ? 3 : 3 + Digits(row)) : 4 + Digits(row) + Digits(column);
  if (!from) return best;
  auto forward = [](int n) -> std::size_t { return n == 0 ? 0 : n == 1 ? 3 : 3 + Digits(n); };
  if (from->first == row && column > from->second) best = std::min(best, forward(column - from->second));
  // From row 3 to the start of row 4 this is CR and LF, 2 bytes against 4 for the absolute move.
  if (row > from->first) best = std::min(best, 1 + static_cast<std::size_t>(row - from->first) + forward(column - 1));
  return best;
}

}  // namespace

std::size_t LowerBound(const ShownFrame* before, const ShownFrame& after, ColourMode mode, ScreenOrigin origin) {
  std::size_t bytes = 0;
  std::optional<TerminalColour> foreground, background;
  std::optional<std::pair<int, int>> cursor;  // terminal row and column
  for (int i = 0; i < kScreenCells; ++i) {
    const ShownCell& cell = after.cells[i];
    if (before && LooksSame(before->cells[i], cell)) continue;
    const int row = origin.row + i / kScreenColumns, column = origin.column + i % kScreenColumns;
    if (cursor != std::pair{row, column}) bytes += ShortestMove(cursor, row, column);
    // After the last column this lies one past the row, so it never equals the next row's first
    // cell and that move is counted.
    cursor = std::pair{row, column + 1};
    char utf8[4];
    bytes += static_cast<std::size_t>(AppendUtf8(utf8, kCp437ToUnicode[cell.glyph]) - utf8);
    // A blank glyph shows no foreground, so its change waits for the next visible glyph and may
    // never be needed.
    const bool fg = !IsBlankGlyph(cell.glyph) && foreground != cell.foreground;
    const bool bg = background != cell.background;
    if (!fg && !bg) continue;
    std::string code = "\x1b[";
    if (fg) code += ColourText(cell.foreground, mode, true);
    if (bg) code += std::string(fg ? ";" : "") + ColourText(cell.background, mode, false);
    code += "m";
    bytes += code.size();
    if (fg) foreground = cell.foreground;
    if (bg) background = cell.background;
  }
  return bytes;
}

}  // namespace kelmar::bench
