#pragma once
// ansilove, an outside judge of art: it draws an art file in its 9-dot
// mode, and the picture is compared with ours cell by cell. Every cell
// must show our two colours, and cells of blanks, shades, blocks and box
// drawing (shapes that both fonts share) match ours dot for dot; letters
// may differ in shape, the fonts being two drawings of the VGA's.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "magtool/SectionCells.h"
#include "tests/support/TempDirectory.h"

namespace kelmar::testing {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
};

inline Picture DecodePng(const std::string& png) {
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

inline bool HaveAnsilove() { return std::system("command -v ansilove >/dev/null 2>&1") == 0; }

// ansilove's picture of the art file.
inline Picture Ansilove(const std::filesystem::path& art) {
  const std::filesystem::path out = art.string() + ".ansilove.png";
  std::filesystem::remove(out);
  const std::string command = "ansilove -q -b 9 -o " + out.string() + " " + art.string() + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return DecodePng(ReadFile(out));
}

// ansilove's picture of the art, from a file with the given extension in the directory.
inline Picture Ansilove(const std::filesystem::path& dir, const std::string& art, const std::string& extension) {
  const std::filesystem::path in = dir / ("art" + extension);
  WriteFile(in, art);
  return Ansilove(in);
}

// The first cell where the two pictures disagree, or "". Cells for which
// `skip(column, row)` holds are not compared.
inline std::string Disagreement(const SectionCells& cells, const Picture& ours, const Picture& theirs,
                                const std::function<bool(int, int)>& skip = nullptr) {
  if (theirs.width != ours.width || theirs.height < cells.rows * 16) {
    return "ansilove drew " + std::to_string(theirs.width) + "x" + std::to_string(theirs.height) + " for " +
           std::to_string(cells.rows) + " rows";
  }
  const auto shared_shape = [](std::uint8_t glyph) {
    return glyph == 0x00 || glyph == ' ' || glyph == 0xFF || (glyph >= 0xB0 && glyph <= 0xDF);
  };
  for (int row = 1; row <= cells.rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (skip && skip(column, row)) continue;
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
      if (shared_shape(cell.glyph) && !same) return where + ": the shape differs";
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

}  // namespace kelmar::testing
