// ansilove judges the exported art: it draws our .ans and .pcb of every
// sample section as our own picture shows it.
#include <gtest/gtest.h>

#include "magtool/SectionExport.h"
#include "magtool/SectionPicture.h"
#include "tests/magtool/AnsiloveOracle.h"

namespace kelmar {
namespace {

using testing::Ansilove;
using testing::DecodePng;
using testing::Disagreement;

TEST(AnsiloveOracle, DrawsOurAnsiAndPcBoardArtInOurColoursAndShapes) {
  if (!testing::HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed";
  const std::string magazine = testing::ReadFile(KELMAR_MAGAZINE_FILE);
  kelmar::testing::TempDirectory dir;
  for (const std::string& marker : SectionMarkers(magazine)) {
    const SectionCells cells = WithoutBlankRowsBelow(TallSectionCells(*SectionLines(magazine, marker)));
    if (cells.rows == 0) continue;
    const testing::Picture ours = DecodePng(CellsToPng(cells, false));
    EXPECT_EQ(Disagreement(cells, ours, Ansilove(dir.Path(), CellsToAnsi(cells, marker), ".ans")), "") << marker << " .ans";
    // Rows that show an "@" are left out of the .pcb: ansilove's PCBoard
    // reader takes "@" in text otherwise than the reader, which shows it
    // with its neighbour.
    const auto at_rows = [&](int, int row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        if (cells.At(column, row).glyph == '@') return true;
      }
      return false;
    };
    EXPECT_EQ(Disagreement(cells, ours, Ansilove(dir.Path(), CellsToPcb(cells), ".pcb"), at_rows), "")
        << marker << " .pcb";
  }
}

}  // namespace
}  // namespace kelmar
