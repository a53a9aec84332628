#include "vga/VgaCursor.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

TEST(VgaCursor, IsHiddenWhereTheVgaWouldNotShowIt) {
  const Dac dac;
  struct Case {
    std::uint8_t glyph, attribute;
    bool shown;
  } cases[] = {
      {'A', MakeAttribute(7, 0), true},   {' ', MakeAttribute(7, 0), true},
      {0xDB, MakeAttribute(0, 0), false},  // the black full block in the corner
      {0xDB, MakeAttribute(14, 1), false}, {0xDC, MakeAttribute(7, 0), false},
      {0xDF, MakeAttribute(7, 0), true},   // upper half: the bottom lines are background
      {'A', MakeAttribute(1, 1), false},   {' ', MakeAttribute(0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VgaShowsCursor({c.glyph, c.attribute}, dac), c.shown)
        << int(c.glyph) << " in " << int(c.attribute);
  }
  // Colours count as the DAC shows them: blue on a background made blue too.
  Dac changed;
  changed.Write(2, changed.Read(1));
  EXPECT_FALSE(VgaShowsCursor({'A', MakeAttribute(1, 2)}, changed));
}

TEST(VgaCursor, StandsOnTheScreenOnlyWithinItsCells) {
  EXPECT_TRUE(CursorOnScreen({1, 1}));
  EXPECT_TRUE(CursorOnScreen({80, 25}));
  for (const CursorPosition off : {CursorPosition{0, 1}, CursorPosition{81, 1}, CursorPosition{1, 0},
                                   CursorPosition{1, 26}}) {
    EXPECT_FALSE(CursorOnScreen(off)) << off.column << "," << off.row;
  }
}

}  // namespace
}  // namespace kelmar
