// The page's text layer is the text of kelmar-mag's utf8 export.
#include <gtest/gtest.h>

#include "magtool/SectionCells.h"
#include "magtool/SectionExport.h"
#include "platform/web/ScreenText.h"

namespace kelmar {
namespace {

TEST(ScreenText, IsTheUtf8ExportOfTheSameCells) {
  // Every byte as a glyph, blank runs in the middle and at row ends (20h
  // and 00h alike), a full row, and rows left blank.
  ScreenCells cells{};
  for (int i = 0; i < 256; ++i) cells[static_cast<std::size_t>(i * 2)].glyph = static_cast<std::uint8_t>(i);
  for (int column = 0; column < kScreenColumns; ++column) cells[10 * kScreenColumns + column].glyph = 0xDB;
  cells[12 * kScreenColumns + 3].glyph = 'x';
  cells[12 * kScreenColumns + 70].glyph = 0x00;
  cells[13 * kScreenColumns + 79].glyph = 0xB0;
  const SectionCells section{{cells.begin(), cells.end()}, kScreenRows};
  EXPECT_EQ(ScreenText(cells), CellsToUtf8(section));
}

}  // namespace
}  // namespace kelmar
