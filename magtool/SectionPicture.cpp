#include "magtool/SectionPicture.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/Dac.h"
#include "vga/PictureLayout.h"
#include "vga/PngImage.h"
#include "vga/TextModeRenderer.h"
#include "vga/VgaFontFile.h"
#include "magtool/SectionExport.h"

namespace kelmar {

namespace {

constexpr std::size_t kStride = static_cast<std::size_t>(kVgaWidth) * 3;

// One screen's dots, the shape every screen of a section keeps.
constexpr PictureSize kScreenDots{kVgaWidth, kVgaHeight};
constexpr std::uint64_t kScreenLines = kVgaHeight;

PictureShape ShapeOf(bool crt) { return crt ? PictureShape::kCrt : PictureShape::kSquarePixels; }

// Pixels high for rows of cells, in 64 bits so that no count of rows
// overflows it.
std::uint64_t PictureHeight(std::uint64_t rows, bool crt) {
  return ShapedLines(rows * kCellHeight, kScreenDots, ShapeOf(crt));
}

// The most rows whose picture is no taller than PNG readers take:
// floor(rows * 16 * n / d) <= limit holds while rows * 16 * n < (limit + 1) * d.
std::uint64_t MostRows(bool crt) {
  const std::uint64_t n = ShapedLines(kScreenLines, kScreenDots, ShapeOf(crt)), d = kScreenLines;
  return ((static_cast<std::uint64_t>(kPngMostRows) + 1) * d - 1) / (kCellHeight * n);
}

// The section's scan lines, each screen of 25 rows drawn when its first
// line is asked for by the window's own renderer into one screen's pixels.
class ScreenByScreen {
 public:
  explicit ScreenByScreen(const SectionCells& cells) : cells_(cells), font_(LoadVgaFont()), rgb_(kVgaBytes) {
    const Dac dac;
    for (int i = 0; i < 16; ++i) screen_.colours[static_cast<std::size_t>(i)] = To8bit(dac.TextColour(i));
  }

  // Scan line y of the section from its top, 720 pixels of 3 bytes, valid
  // until the next call. Rows past the section's end are blank.
  const std::uint8_t* Line(std::uint64_t y) {
    const std::uint64_t screen = y / kScreenLines;
    if (screen != drawn_) Draw(screen);
    return rgb_.data() + (y % kScreenLines) * kStride;
  }

 private:
  void Draw(std::uint64_t screen) {
    const std::size_t first = static_cast<std::size_t>(screen) * kScreenRows;
    const std::size_t rows = static_cast<std::size_t>(cells_.rows);
    const std::size_t count = first < rows ? std::min<std::size_t>(kScreenRows, rows - first) : 0;
    screen_.cells.fill(Cell{});
    std::copy_n(cells_.cells.begin() + static_cast<std::ptrdiff_t>(first * kScreenColumns),
                static_cast<std::ptrdiff_t>(count * kScreenColumns), screen_.cells.begin());
    RenderTextMode(screen_, false, font_, rgb_);
    drawn_ = screen;
  }

  const SectionCells& cells_;
  const VgaFont font_;
  TextScreen screen_;
  std::vector<std::uint8_t> rgb_;
  std::uint64_t drawn_ = UINT64_MAX;  // the screen in rgb_
};

}  // namespace

std::string CellsToPng(const SectionCells& cells, bool crt) {
  // A blank screen for an empty section, so that every section has a picture.
  const std::uint64_t rows = cells.rows > 0 ? static_cast<std::uint64_t>(cells.rows) : kScreenRows;
  const std::uint64_t height = PictureHeight(rows, crt);
  if (height > static_cast<std::uint64_t>(kPngMostRows)) {
    const std::uint64_t most = MostRows(crt);
    throw ExportProblem(static_cast<int>(most + 1), 1,
                        "a picture of " + std::to_string(rows) + " rows" + (crt ? " in the 4:3 shape" : "") +
                            " is " + std::to_string(height) + " pixels high, more than the " +
                            std::to_string(kPngMostRows) + " that PNG readers take (" + std::to_string(most) +
                            " rows at most)");
  }
  ScreenByScreen section(cells);
  std::optional<std::string> png = EncodePngRows(kVgaWidth, static_cast<int>(height), [&](int y) {
    return section.Line(DotLineShown(static_cast<std::uint64_t>(y), kScreenDots, ShapeOf(crt)));
  });
  if (!png) throw std::runtime_error("libpng could not write the picture");
  return std::move(*png);
}

}  // namespace kelmar
