// The VGA font as read from fonts-pc: the ROM's eight dots per row, the
// ninth added by the adapter's rule, and a clear error without the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vga/VgaFontFile.h"
#include "vga/FontProblem.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

// A cell as 16 rows of 9 dots, '#' lit.
std::vector<std::string> CellPicture(const VgaFont& font, std::uint8_t glyph) {
  std::vector<std::string> rows;
  for (int y = 0; y < kCellHeight; ++y) {
    std::string row;
    for (int x = 0; x < kCellWidth; ++x) row += font.Dot(glyph, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

const VgaFont& Font() {
  static const VgaFont font = LoadVgaFont();
  return font;
}

TEST(VgaFont, GlyphsSitInTheCellAsTheRomDrawsThem) {
  const std::string blank = ".........";
  const struct {
    std::uint8_t glyph;
    std::vector<std::string> picture;
  } cases[] = {
      // The 9-dot M uses all eight stored dots; the ninth stays background.
      {'M', {blank, blank, "##....##.", "###..###.", "########.", "########.", "##.##.##.", "##....##.",
             "##....##.", "##....##.", "##....##.", "##....##.", blank, blank, blank, blank}},
      // A line-drawing glyph: the ninth dot repeats the eighth, so a row of
      // them makes one unbroken line.
      {0xC4, {blank, blank, blank, blank, blank, blank, blank, "#########", blank, blank, blank, blank,
              blank, blank, blank, blank}},
      {0xDB, std::vector<std::string>(16, "#########")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellPicture(Font(), c.glyph), c.picture) << "glyph " << int{c.glyph};
  }
}

TEST(VgaFont, TheFilesNinthColumnIsTheAdaptersRule) {
  // The file draws 9-dot cells itself; what it shows in the ninth column
  // must be exactly what the rule adds to the eight stored dots.
  const auto cells = RasteriseFontFile(kVgaFontPath);
  int lit_ninth_dots = 0;
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int y = 0; y < kCellHeight; ++y) {
      const auto stored = static_cast<std::uint8_t>(cells[glyph][y] >> 1);
      const bool ninth = (cells[glyph][y] & 1) != 0;
      EXPECT_EQ(ninth, NinthDot(static_cast<std::uint8_t>(glyph), stored)) << "glyph " << glyph << " row " << y;
      EXPECT_EQ(Font().Glyph(static_cast<std::uint8_t>(glyph))[y], stored);
      lit_ninth_dots += ninth;
    }
  }
  EXPECT_GT(lit_ninth_dots, 50);  // the rule is in force, not vacuous
  // Dark shade B2h lights its eighth dot but lies outside C0h-DFh.
  EXPECT_TRUE(Font().Dot(0xB2, 7, 0));
  EXPECT_FALSE(Font().Dot(0xB2, 8, 0));
}

TEST(VgaFont, AFontThatCannotBeReadNamesThePackage) {
  testing::TempDirectory dir;
  testing::WriteFile("not-a-font.ttf", "this is no TrueType file");
  for (const std::string path : {"/nonexistent/Px_IBM_VGA9.ttf", "not-a-font.ttf"}) {
    try {
      LoadVgaFont(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const FontProblem& problem) {
      const std::string message = problem.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find("fonts-pc"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace kelmar
