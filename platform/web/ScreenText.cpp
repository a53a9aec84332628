/*
 * Turns the cell grid into UTF-8 lines, looking each glyph up in the code page table.
 */
#include "platform/web/ScreenText.h"

#include "platform/Cp437.h"

namespace kelmar {

std::string ScreenText(const ScreenCells& cells) {
  std::string text;
  for (int row = 0; row < kScreenRows; ++row) {
    char line[kScreenColumns * 4];
    char* end = line;
    char* used = line;  // past the last glyph that is not a blank
    for (int column = 0; column < kScreenColumns; ++column) {
      const char32_t glyph = kCp437ToUnicode[cells[static_cast<std::size_t>(row * kScreenColumns + column)].glyph];
      end = AppendUtf8(end, glyph);
      // "Hi" followed by blanks keeps two bytes; an all-blank row keeps none, leaving just its LF.
      if (glyph != U' ') used = end;
    }
    text.append(line, used);
    text += '\n';
  }
  return text;
}

}  // namespace kelmar
