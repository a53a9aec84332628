// The export forms that no other program checks: the web page, the plain
// text, the raw cells and the pictures, each against what it must hold.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/Dac.h"
#include "vga/TextModeRenderer.h"
#include "vga/VgaFontFile.h"
#include "magtool/SectionExport.h"
#include "magtool/SectionPicture.h"

namespace kelmar {
namespace {

// Two rows: a yellow-on-blue title with characters that mean something in
// HTML, a block, and trailing spaces; then bright white on red.
const std::vector<std::string> kLines = {"@X1E<Tom & \"Jerry\">\xDB  @X07  ", "@X4Fbright"};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Picture Decode(const std::string& png) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

TEST(SectionForms, TheWebPageHoldsTheTextInVgaColoursAndNoScript) {
  const std::string page = CellsToHtml(TallSectionCells(kLines), "=title=");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<title>=title=</title>"), std::string::npos);
  EXPECT_NE(page.find("monospace"), std::string::npos);
  // The text as text, escaped, in a span of its colours; the block as U+2588.
  EXPECT_NE(page.find("class=\"fE b1\">&lt;Tom &amp; &quot;Jerry&quot;&gt;\xE2\x96\x88"), std::string::npos) << page;
  EXPECT_NE(page.find("class=\"fF b4\">bright"), std::string::npos);
  // The classes give the VGA's own colours.
  for (const char* rule : {".fE { color: #ffff55; }", ".b1 { background: #0000aa; }", ".fF { color: #ffffff; }",
                           ".b4 { background: #aa0000; }"}) {
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
  }
}

TEST(SectionForms, PlainTextAndRawCells) {
  const SectionCells cells = TallSectionCells(kLines);
  EXPECT_EQ(CellsToUtf8(cells), "<Tom & \"Jerry\">\xE2\x96\x88\nbright\n");
  const std::string bin = CellsToBin(cells);
  ASSERT_EQ(bin.size(), static_cast<std::size_t>(cells.rows) * 160);
  EXPECT_EQ(bin.substr(0, 4), std::string("<\x1E" "T\x1E", 4));
  EXPECT_EQ(bin.substr(160, 2), std::string("b\x4F", 2));
  for (int i = 0; i < cells.rows * kScreenColumns; ++i) {
    EXPECT_EQ(static_cast<std::uint8_t>(bin[2 * i]), cells.cells[i].glyph) << i;
    EXPECT_EQ(static_cast<std::uint8_t>(bin[2 * i + 1]), cells.cells[i].attribute) << i;
  }
}

TEST(SectionForms, ThePageAsAPictureIsTheWindowsPictureAndTheCrtShapeStretchesIt) {
  const SectionCells page = FirstPageCells(kLines);
  ASSERT_EQ(page.rows, kScreenRows);
  TextScreen screen;
  std::copy(page.cells.begin(), page.cells.end(), screen.cells.begin());
  const Dac dac;
  for (int i = 0; i < 16; ++i) screen.colours[static_cast<std::size_t>(i)] = To8bit(dac.TextColour(i));
  const std::vector<std::uint8_t> window = RenderTextMode(screen, false, LoadVgaFont());

  const Picture flat = Decode(CellsToPng(page, false));
  EXPECT_EQ(flat.width, kVgaWidth);
  EXPECT_EQ(flat.height, kVgaHeight);
  EXPECT_TRUE(flat.rgb == window) << "the page's picture is not the window's";

  const Picture crt = Decode(CellsToPng(page, true));
  EXPECT_EQ(crt.width, kVgaWidth);
  ASSERT_EQ(crt.height, 540);
  const std::size_t stride = static_cast<std::size_t>(kVgaWidth) * 3;
  for (int y = 0; y < crt.height; y += 37) {
    const int from = y * kVgaHeight / 540;
    EXPECT_TRUE(std::equal(crt.rgb.begin() + y * stride, crt.rgb.begin() + (y + 1) * stride,
                           window.begin() + from * stride))
        << "line " << y;
  }
}

}  // namespace
}  // namespace kelmar
