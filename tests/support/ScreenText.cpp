/*
 * Copies the glyphs of one row into a string, a byte for each.
 */
#include "tests/support/ScreenText.h"

namespace kelmar::testing {

std::string RowText(const ScreenCells& cells, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    // Rows and columns count from 1: row 2, column 1 is index 80.
    text += static_cast<char>(cells[(row - 1) * kScreenColumns + column - 1].glyph);
  }
  return text;
}

std::string RowText(const VideoMemory& video, int row) { return RowText(video.Cells(), row); }

std::string RowTrimmed(const ScreenCells& cells, int row) {
  std::string text = RowText(cells, row);
  // On a blank row npos + 1 wraps to 0, which erases the whole text.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string RowTrimmed(const VideoMemory& video, int row) { return RowTrimmed(video.Cells(), row); }

}  // namespace kelmar::testing
