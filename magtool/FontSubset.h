#pragma once
// A TrueType font cut down to the glyphs of a few characters, for a web
// page to carry the font it is drawn in without the weight of the whole.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

// Why a font cannot be cut down: it is no TrueType font with glyf outlines,
// or its tables run past its end. The message says what is wrong.
class FontSubsetProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The font with only the glyphs of the characters (those past U+FFFF and
// those the font lacks left out), the components of composite glyphs and the
// missing-glyph box, renumbered in that order, with a character map of
// just those characters. Metrics, names, hinting and the font header are
// kept as they are (so the same font and characters give the same bytes);
// the glyph names, kerning and layout tables, which the page never needs,
// are dropped.
std::string SubsetTrueType(std::string_view font, std::vector<char32_t> characters);

}  // namespace kelmar
