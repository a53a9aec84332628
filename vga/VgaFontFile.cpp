/*
 * Turns a font file into dot patterns, with FreeType rendering each code page 437 character as a
 * one-bit bitmap. LoadVgaFont takes nine-dot rows from RasteriseFontFile and narrows them to the
 * eight dots VgaFont keeps. A failed step throws FontProblem, so a caller gets all 256 glyphs or
 * none.
 */
#include "vga/VgaFontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <memory>

#include "platform/Cp437.h"
#include "vga/FontProblem.h"

namespace kelmar {

namespace {

constexpr int kPixelSize = 16;

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
// A face belongs to its library, and FT_Done_FreeType also destroys faces still open.
// RasteriseFontFile therefore declares the library first, so that the face is released before it,
// also when Fail throws.
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw FontProblem("cannot use the IBM VGA font " + path + " (" + what +
                    "); it comes with the Debian package fonts-pc");
}

std::string Hex(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

}  // namespace

std::array<CellRows, 256> RasteriseFontFile(const std::string& path) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) Fail(path, "FreeType does not start");
  Library library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(library.get(), path.c_str(), 0, &raw_face) != 0) Fail(path, "missing or unreadable");
  Face face(raw_face);
  if (FT_Set_Pixel_Sizes(face.get(), 0, kPixelSize) != 0) Fail(path, "no 16-pixel size");
  // Scan line 0 of the cell is the top of the ascender.
  const int baseline = static_cast<int>((face->size->metrics.ascender + 32) >> 6);

  std::array<CellRows, 256> cells{};
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t code_point = kCp437ToUnicode[byte];
    const FT_UInt index = FT_Get_Char_Index(face.get(), code_point);
    if (index == 0) Fail(path, "no glyph for " + Hex(code_point));
    // The pixel mode matters because the loop below reads one bit per dot.
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      Fail(path, "cannot draw " + Hex(code_point) + " in monochrome");
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      // Rows lie pitch bytes apart, padding included. Pitch is signed, and the cast keeps the
      // product signed too.
      const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        if (((line[column / 8] >> (7 - column % 8)) & 1) == 0) continue;
        const int y = baseline - slot->bitmap_top + static_cast<int>(row);
        const int x = slot->bitmap_left + static_cast<int>(column);
        // Only lit dots get this far, so blank margins may overhang the cell.
        if (y < 0 || y >= kCellHeight || x < 0 || x >= kCellWidth) {
          Fail(path, Hex(code_point) + " does not fit a 9x16 cell");
        }
        // Column 0 sets bit 8, column 8 sets bit 0.
        cells[byte][y] = static_cast<std::uint16_t>(cells[byte][y] | (1u << (kCellWidth - 1 - x)));
      }
    }
  }
  return cells;
}

VgaFont LoadVgaFont(const std::string& path) {
  const std::array<CellRows, 256> cells = RasteriseFontFile(path);
  std::array<GlyphRows, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    // The shift drops bit 0, the ninth dot: 0x1FF becomes 0xFF.
    for (int y = 0; y < kCellHeight; ++y) glyphs[byte][y] = static_cast<std::uint8_t>(cells[byte][y] >> 1);
  }
  return VgaFont(glyphs);
}

}  // namespace kelmar
