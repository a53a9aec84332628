#pragma once
// The 80x25 colour text screen of the emulated PC: what the adapter shows.
#include <array>
#include <cstdint>

namespace kelmar {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenColumns * kScreenRows;

// Attribute byte of a cell:
//   bit  7   6 5 4   3 2 1 0
//        -   back-   fore-
//            ground  ground
// Bit 7 (blink) is never set: the reader runs with backgrounds 0-7 only.
constexpr std::uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
}
constexpr int ForegroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
constexpr int BackgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

struct Cell {
  std::uint8_t glyph = ' ';          // code page 437 byte
  std::uint8_t attribute = 0x07;     // light grey on black
  friend bool operator==(const Cell&, const Cell&) = default;
};

// 1-based screen position, (1,1) top left.
struct CursorPosition {
  int column = 1;
  int row = 1;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

using ScreenCells = std::array<Cell, kScreenCells>;

class VideoMemory {
 public:
  // Starts blank in light grey on black with the cursor at (1,1).
  VideoMemory() = default;

  Cell& At(int column, int row) { return cells_[Index(column, row)]; }
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  const ScreenCells& Cells() const { return cells_; }
  ScreenCells& Cells() { return cells_; }

  CursorPosition Cursor() const { return cursor_; }
  void SetCursor(CursorPosition position) { cursor_ = position; }

 private:
  static int Index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
  ScreenCells cells_{};
  CursorPosition cursor_{};
};

}  // namespace kelmar
