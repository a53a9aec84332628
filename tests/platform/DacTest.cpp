/*
 * Checks the colours a new DAC starts with and the 6-bit component, which throws outside 0 to 63
 * and widens to 8 bits as value * 255 / 63, rounded to nearest.
 */
#include "platform/Dac.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

Rgb666 Rgb(int r, int g, int b) { return {Sixbit(r), Sixbit(g), Sixbit(b)}; }

TEST(Dac, PowerOnTextColours) {
  Dac dac;
  const Rgb666 expected[16] = {
      Rgb(0, 0, 0),    Rgb(0, 0, 42),   Rgb(0, 42, 0),   Rgb(0, 42, 42),
      Rgb(42, 0, 0),   Rgb(42, 0, 42),  Rgb(42, 21, 0),  Rgb(42, 42, 42),
      Rgb(21, 21, 21), Rgb(21, 21, 63), Rgb(21, 63, 21), Rgb(21, 63, 63),
      Rgb(63, 21, 21), Rgb(63, 21, 63), Rgb(63, 63, 21), Rgb(63, 63, 63)};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dac.TextColour(i), expected[i]) << i;
  // Brown is text colour 6 but sits at DAC entry 20, so a text colour's number can't be used as
  // its entry.
  EXPECT_EQ(dac.Read(20), Rgb(42, 21, 0));
  EXPECT_EQ(dac.Read(100), Rgb(0, 0, 0));
}

TEST(Dac, SixbitRangeAndEightBitConversion) {
  EXPECT_THROW(Sixbit(64), std::out_of_range);
  EXPECT_THROW(Sixbit(-1), std::out_of_range);
  EXPECT_EQ(Sixbit(0).To8bit(), 0);
  EXPECT_EQ(Sixbit(21).To8bit(), 85);
  EXPECT_EQ(Sixbit(42).To8bit(), 170);
  EXPECT_EQ(Sixbit(63).To8bit(), 255);
  EXPECT_EQ(Sixbit(1).To8bit(), 4);  // 4.05
  EXPECT_EQ(Sixbit(32).To8bit(), 130);  // 129.5 rounds up
}

}  // namespace
}  // namespace kelmar
