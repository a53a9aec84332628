/*
 * Builds the two texts a web page needs to carry its font: a fixed credit comment and a CSS rule
 * with the font inside. For the rule, the font file is read, cut down to the given characters and
 * written as Base64. A runtime_error from reading or cutting comes out as a FontProblem that names
 * the path.
 */
#include "magtool/PageFont.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "magtool/FontSubset.h"
#include "magtool/MagtoolFiles.h"
#include "vga/FontProblem.h"

namespace kelmar {

namespace {

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each group of three bytes, a partial one included, takes four digits: 4 bytes give 6 / 3 * 4 =
  // 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // Bytes past the end count as zero, which keeps the group 24 bits wide for the shifts below.
      group = group << 8 | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    // One byte more than the bytes left: a last lone 0x41 has two digits, both 16, and is written
    // "QQ==".
    const std::size_t digits = std::min<std::size_t>(bytes.size() - i, 3) + 1;
    for (std::size_t k = 0; k < 4; ++k) out += k < digits ? kDigits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

}  // namespace

std::string PageFontNotice() {
  return "<!-- The letters are drawn in Px IBM VGA9 of the Ultimate Oldschool PC Font Pack\n"
         "     (https://int10h.org/oldschool-pc-fonts/), (c) 2015-2016 VileR, as Debian's fonts-pc has it.\n"
         "     Its licence, Creative Commons Attribution-ShareAlike 4.0 International\n"
         "     (https://creativecommons.org/licenses/by-sa/4.0/), lets anyone share and adapt the font\n"
         "     with this credit: the page carries a subset of it, only the glyphs it shows, under the\n"
         "     same licence. -->\n";
}

std::string PageFontFace(const std::vector<char32_t>& characters, const std::string& font_path) {
  std::string subset;
  try {
    subset = SubsetTrueType(ReadRegularFile(font_path), characters);
  } catch (const std::runtime_error& error) {
    throw FontProblem("cannot put the IBM VGA font " + font_path + " into the page (" + error.what() +
                      "); it comes with the Debian package fonts-pc");
  }
  return std::string("@font-face { font-family: \"") + kPageFontFamily +
         "\"; src: url(\"data:font/ttf;base64," + Base64(subset) + "\") format(\"truetype\"); }\n";
}

}  // namespace kelmar
