#pragma once
// The VGA's 8x16 character font and how the adapter widens it to the nine
// dots of a text-mode character cell.
#include <array>
#include <cstdint>

namespace kelmar {

constexpr int kGlyphWidth = 8;   // dots stored per glyph row
constexpr int kCellWidth = 9;    // dots shown per cell row
constexpr int kCellHeight = 16;  // scan lines per cell

// One glyph: 16 rows of 8 dots, bit 7 the leftmost.
using GlyphRows = std::array<std::uint8_t, kCellHeight>;

// The ninth dot of a cell row. The adapter repeats the eighth dot for the
// line-drawing glyphs C0h-DFh, so that horizontal lines and blocks join
// their neighbours; every other glyph gets background there.
constexpr bool NinthDot(std::uint8_t glyph, std::uint8_t row_bits) {
  return glyph >= 0xC0 && glyph <= 0xDF && (row_bits & 1) != 0;
}

class VgaFont {
 public:
  explicit VgaFont(const std::array<GlyphRows, 256>& glyphs) : glyphs_(glyphs) {}

  const GlyphRows& Glyph(std::uint8_t glyph) const { return glyphs_[glyph]; }

  // Whether dot x (0..8) of scan line y (0..15) of a cell showing the glyph
  // is lit.
  bool Dot(std::uint8_t glyph, int x, int y) const {
    const std::uint8_t bits = glyphs_[glyph][y];
    if (x < kGlyphWidth) return (bits >> (kGlyphWidth - 1 - x)) & 1;
    return NinthDot(glyph, bits);
  }

 private:
  std::array<GlyphRows, 256> glyphs_;
};

}  // namespace kelmar
