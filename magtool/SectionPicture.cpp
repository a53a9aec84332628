#include "magtool/SectionPicture.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/Dac.h"
#include "vga/PngImage.h"
#include "vga/TextModeRenderer.h"
#include "vga/VgaFontFile.h"

namespace kelmar {

namespace {

constexpr std::size_t kStride = static_cast<std::size_t>(kVgaWidth) * 3;

// The picture of all rows, drawn one screen of 25 rows at a time by the
// window's own renderer.
std::vector<std::uint8_t> Draw(const SectionCells& cells) {
  const VgaFont font = LoadVgaFont();
  const int screens = (cells.rows + kScreenRows - 1) / kScreenRows;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(cells.rows) * kCellHeight * kStride);
  TextScreen screen;
  const Dac dac;
  for (int i = 0; i < 16; ++i) screen.colours[static_cast<std::size_t>(i)] = To8bit(dac.TextColour(i));
  for (int s = 0; s < screens; ++s) {
    const int first = s * kScreenRows;
    const int rows = std::min(kScreenRows, cells.rows - first);
    screen.cells.fill(Cell{});
    std::copy_n(cells.cells.begin() + static_cast<std::ptrdiff_t>(first) * kScreenColumns,
                static_cast<std::ptrdiff_t>(rows) * kScreenColumns, screen.cells.begin());
    const std::vector<std::uint8_t> picture = RenderTextMode(screen, false, font);
    std::copy_n(picture.begin(), static_cast<std::size_t>(rows) * kCellHeight * kStride,
                rgb.begin() + static_cast<std::ptrdiff_t>(first) * kCellHeight * static_cast<std::ptrdiff_t>(kStride));
  }
  return rgb;
}

std::string Encode(const std::vector<std::uint8_t>& rgb, int height) {
  std::optional<std::string> png = EncodePng(rgb.data(), kVgaWidth, height);
  if (!png) throw std::runtime_error("libpng could not write the picture");
  return std::move(*png);
}

}  // namespace

std::string CellsToPng(const SectionCells& cells, bool crt) {
  std::vector<std::uint8_t> rgb = Draw(cells);
  int height = cells.rows * kCellHeight;
  if (crt) {
    // 400 lines over a 4:3 tube: each line 540/400 as tall, nearest line.
    const int stretched = height * 540 / 400;
    std::vector<std::uint8_t> tall(static_cast<std::size_t>(stretched) * kStride);
    for (int y = 0; y < stretched; ++y) {
      const int from = y * 400 / 540;
      std::copy_n(rgb.begin() + static_cast<std::ptrdiff_t>(from) * static_cast<std::ptrdiff_t>(kStride), kStride,
                  tall.begin() + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(kStride));
    }
    rgb = std::move(tall);
    height = stretched;
  }
  return Encode(rgb, height);
}

}  // namespace kelmar
