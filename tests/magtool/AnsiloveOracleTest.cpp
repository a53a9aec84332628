// An outside judge of the exported art: ansilove draws our .ans and .pcb of
// every sample section in its 9-dot mode; every cell shows our two colours,
// and the cells of blocks, shades, box drawing and blanks (shapes that both
// fonts share) match our picture dot for dot. Letters may differ in shape:
// the fonts are two drawings of the VGA's.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/TempDirectory.h"
#include "magtool/SectionExport.h"
#include "magtool/SectionPicture.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
};

Picture Decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool SharedShape(std::uint8_t glyph) {
  return glyph == 0x00 || glyph == ' ' || glyph == 0xFF || (glyph >= 0xB0 && glyph <= 0xDF);
}

// ansilove's picture of the art, from a file with the given extension, in
// the directory.
Picture Ansilove(const fs::path& dir, const std::string& art, const std::string& extension) {
  const fs::path in = dir / ("art" + extension), out = dir / "art.png";
  std::ofstream(in, std::ios::binary) << art;
  fs::remove(out);
  const std::string command = "ansilove -q -b 9 -o " + out.string() + " " + in.string() + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return Decode(ReadFile(out));
}

// The first cell where the two pictures disagree, or "". `skip_at_rows`:
// rows that show an "@" are not compared (ansilove's PCBoard reader takes
// "@" in text otherwise than the reader, which shows it with its neighbour).
std::string Disagreement(const SectionCells& cells, const Picture& ours, const Picture& theirs,
                         bool skip_at_rows = false) {
  if (theirs.width != ours.width || theirs.height < cells.rows * 16) {
    return "ansilove drew " + std::to_string(theirs.width) + "x" + std::to_string(theirs.height);
  }
  for (int row = 1; row <= cells.rows; ++row) {
    bool has_at = false;
    for (int column = 1; column <= kScreenColumns; ++column) has_at = has_at || cells.At(column, row).glyph == '@';
    if (skip_at_rows && has_at) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      std::set<std::uint32_t> our_colours, their_colours;
      bool same = true;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
          const int px = (column - 1) * 9 + x, py = (row - 1) * 16 + y;
          our_colours.insert(ours.At(px, py));
          their_colours.insert(theirs.At(px, py));
          same = same && ours.At(px, py) == theirs.At(px, py);
        }
      }
      const Cell cell = cells.At(column, row);
      const std::string where = "row " + std::to_string(row) + " column " + std::to_string(column) + " glyph " +
                                std::to_string(cell.glyph);
      if (SharedShape(cell.glyph) && !same) return where + ": the shape differs";
      // Each picture shows only the cell's two colours, and ansilove every one that we show.
      for (std::uint32_t colour : their_colours) {
        if (!our_colours.count(colour) && our_colours.size() == 2) return where + ": a colour of neither";
      }
      if (our_colours.size() == 2 && their_colours != our_colours) return where + ": other colours";
      if (our_colours.size() == 1 && !their_colours.count(*our_colours.begin())) return where + ": other colour";
    }
  }
  return "";
}

TEST(AnsiloveOracle, DrawsOurAnsiAndPcBoardArtInOurColoursAndShapes) {
  if (std::system("command -v ansilove >/dev/null 2>&1") != 0) GTEST_SKIP() << "ansilove is not installed";
  const std::string magazine = ReadFile(KELMAR_MAGAZINE_FILE);
  kelmar::testing::TempDirectory dir;
  for (const std::string& marker : SectionMarkers(magazine)) {
    const SectionCells cells = WithoutBlankRowsBelow(TallSectionCells(*SectionLines(magazine, marker)));
    if (cells.rows == 0) continue;
    const Picture ours = Decode(CellsToPng(cells, false));
    EXPECT_EQ(Disagreement(cells, ours, Ansilove(dir.Path(), CellsToAnsi(cells, marker), ".ans")), "") << marker << " .ans";
    EXPECT_EQ(Disagreement(cells, ours, Ansilove(dir.Path(), CellsToPcb(cells), ".pcb"), true), "") << marker << " .pcb";
  }
}

}  // namespace
}  // namespace kelmar
