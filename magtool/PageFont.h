#pragma once
// The VGA font that a web page carries, so that its blocks and shades join
// as on the screen whatever fonts the reader of the page has: the glyphs
// of the characters the page shows, cut from the font file the window
// draws with, as a data: URL in a CSS rule.
#include <string>
#include <vector>

#include "vga/VgaFontFile.h"

namespace kelmar {

// The family the rule names, for the page's font-family.
inline constexpr char kPageFontFamily[] = "kelmar VGA";

// An HTML comment that names the font, its author and its licence, which
// allows the page to carry the cut-down font.
std::string PageFontNotice();

// "@font-face { ... }" with the font cut down to the characters. Throws
// FontProblem, naming the file, where the font cannot be read or cut.
std::string PageFontFace(const std::vector<char32_t>& characters, const std::string& font_path = kVgaFontPath);

}  // namespace kelmar
