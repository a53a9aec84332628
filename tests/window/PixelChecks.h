#pragma once
// Looking at 720x400 text-mode pictures in tests.
#include <cstdint>
#include <span>
#include <string>

#include "platform/Dac.h"
#include "vga/TextModeRenderer.h"

namespace kelmar::testing {

inline Rgb888 PixelAt(std::span<const std::uint8_t> rgb, int width, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// The cells (1-based "column,row") whose 9x16 dots differ between two
// pictures; left is a window's picture of the given width, with the 720x400
// picture at (x0, y0); right a 720x400 picture.
inline std::string DifferingCells(std::span<const std::uint8_t> left, int width, int x0, int y0,
                                  std::span<const std::uint8_t> right) {
  std::string differing;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      bool same = true;
      for (int y = row * kCellHeight; same && y < (row + 1) * kCellHeight; ++y) {
        for (int x = column * kCellWidth; same && x < (column + 1) * kCellWidth; ++x) {
          same = PixelAt(left, width, x0 + x, y0 + y) == PixelAt(right, kVgaWidth, x, y);
        }
      }
      if (!same) differing += ' ' + std::to_string(column + 1) + ',' + std::to_string(row + 1);
    }
  }
  return differing;
}

}  // namespace kelmar::testing
