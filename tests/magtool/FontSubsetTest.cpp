// The font a web page carries: cut down to some characters, it must still
// be the same font for those characters, hold nothing else, and a font cut
// short must be refused rather than read past its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magtool/FontSubset.h"
#include "platform/Cp437.h"
#include "vga/FontProblem.h"
#include "vga/VgaFontFile.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

std::vector<char32_t> Cp437Except(char32_t left_out) {
  std::vector<char32_t> characters;
  for (char32_t c : kCp437ToUnicode) {
    if (c != left_out) characters.push_back(c);
  }
  return characters;
}

// FreeType reads the subset as it reads the whole font: every glyph of
// code page 437 the same dots, and a glyph left out is missing by its
// character.
TEST(FontSubset, FreeTypeDrawsTheGlyphsKeptAsTheWholeFontAndLacksTheRest) {
  testing::TempDirectory dir;
  const std::string font = testing::ReadFile(kVgaFontPath);
  const auto whole = RasteriseFontFile(kVgaFontPath);

  testing::WriteFile("all.ttf", SubsetTrueType(font, Cp437Except(0)));
  EXPECT_EQ(RasteriseFontFile("all.ttf"), whole);

  testing::WriteFile("no-shade.ttf", SubsetTrueType(font, Cp437Except(U'\u2592')));
  try {
    RasteriseFontFile("no-shade.ttf");
    ADD_FAILURE() << "U+2592 was kept";
  } catch (const FontProblem& problem) {
    EXPECT_NE(std::string(problem.what()).find("no glyph for U+2592"), std::string::npos) << problem.what();
  }

  // A page of text and blocks carries a small part of the font.
  const std::string page = SubsetTrueType(font, {U' ', U'A', U'b', U'\u2588', U'\u2591', U'\u2592', U'\u2593'});
  EXPECT_LT(page.size(), font.size() / 8) << page.size() << " of " << font.size();
}

TEST(FontSubset, AFontCutShortOrNotTrueTypeIsRefused) {
  const std::string font = testing::ReadFile(kVgaFontPath);
  const std::vector<char32_t> characters = {U'A', U'\u2588'};
  for (std::size_t length : {std::size_t{0}, std::size_t{11}, std::size_t{100}, font.size() / 2, font.size() - 1}) {
    EXPECT_THROW(SubsetTrueType(font.substr(0, length), characters), FontSubsetProblem) << length;
  }
  EXPECT_THROW(SubsetTrueType("OTTO" + font.substr(4), characters), FontSubsetProblem);
}

}  // namespace
}  // namespace kelmar
