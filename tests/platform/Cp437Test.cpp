/*
 * Checks the code page 437 table in both directions and the UTF-8 encoder for one to four byte
 * sequences.
 */
#include "platform/Cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kelmar {
namespace {

TEST(Cp437, KnownGlyphs) {
  struct Case {
    int byte;
    char32_t unicode;
  } cases[] = {{0x00, U' '},     {0x01, U'☺'}, {0x1A, U'→'}, {0x41, U'A'},
               {0x7F, U'⌂'},     {0xB0, U'░'}, {0xB2, U'▓'}, {0xC4, U'─'},
               {0xDB, U'█'},     {0xDC, U'▄'}, {0xDF, U'▀'}, {0xE1, U'ß'},
               {0xFE, U'■'},     {0xFF, 0xA0}};
  for (const auto& c : cases) EXPECT_EQ(kCp437ToUnicode[c.byte], c.unicode) << c.byte;
}

TEST(Cp437, EveryByteButZeroHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows as a space, as 0x20 does, and the set would refuse the
  // duplicate.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t u = kCp437ToUnicode[byte];
    EXPECT_GE(u, 0x20u) << byte;  // nothing that a terminal takes as control
    EXPECT_TRUE(u < 0x7F || u >= 0xA0) << byte;
    EXPECT_TRUE(seen.insert(u).second) << byte;
    EXPECT_EQ(UnicodeToCp437(u), byte);
  }
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
}

TEST(Cp437, Utf8Encoding) {
  char buffer[8];
  struct Case {
    char32_t c;
    std::string utf8;
  } cases[] = {{U'A', "A"}, {U'ß', "\xC3\x9F"}, {U'█', "\xE2\x96\x88"}, {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const auto& c : cases) {
    // The returned pointer marks the end of what was written, so the string is built from that
    // range and needs no terminating zero.
    char* end = AppendUtf8(buffer, c.c);
    EXPECT_EQ(std::string(buffer, end), c.utf8);
  }
}

}  // namespace
}  // namespace kelmar
