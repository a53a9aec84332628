/*
 * Splits magazines into a manifest and section sources, then packs these again and demands the
 * very same bytes. Two tests spell out what unpacking gives: sources for sections that can be
 * edited, manifest lines for whatever no source can hold. The other two care only about the round
 * trip, first on chosen edge cases, then on random mixtures. A failure there can come from the
 * unpacker or the packer, as both take part.
 */
#include "magtool/MagazineUnpack.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "tests/magtool/PackFromMemory.h"

namespace kelmar {
namespace {

using namespace std::string_literals;

// Two sources of one name would fall together here, the later replacing the earlier, and the round
// trip would then give other bytes.
std::map<std::string, std::string> SourcesOf(const UnpackedMagazine& unpacked) {
  std::map<std::string, std::string> sources;
  for (const auto& source : unpacked.sources) sources[source.name] = source.text;
  return sources;
}

// Nothing but the manifest and the sources goes from one half to the other, so whatever the
// magazine held must be in them.
std::string RoundTrip(const std::string& magazine) {
  UnpackedMagazine unpacked = UnpackMagazine(magazine);
  return PackFromMemory(unpacked.manifest, SourcesOf(unpacked));
}

// The manifest without its explaining comment at the top.
std::string Entries(const UnpackedMagazine& unpacked) {
  // The first empty line of the manifest must be the one that closes this comment.
  return unpacked.manifest.substr(unpacked.manifest.find("\n\n") + 2);
}

TEST(MagazineUnpack, SectionsBecomeSourcesNamedAfterTheirMarkers) {
  // Only a line that is exactly "=End=" closes a section. "=End= ", "=end=" and even "=Matrix="
  // are body lines while =Cover= is open.
  std::string magazine =
      "KELMAR data\r\n"
      "=Cover=\r\n@X0E\xDB\xDC\xB0 \x01\x0A\"\r\n\r\n=End= \r\n=end=\r\n=Matrix=\r\n=End=\r\n"
      "\r\n"
      "=Matrix=\r\n=End=\r\n"
      "=cover=\r\n=End=\r\n"
      "=tv-retro=\r\n=x_rpst=\r\n=End=\r\n"
      "=a/b.c=\r\nbody\r\n=End=";
  UnpackedMagazine unpacked = UnpackMagazine(magazine);
  // File names are the markers in small letters, with characters such as "/" and "." turned into
  // "_". =cover= would then collide with =Cover= and becomes cover-2. The paths line up two blanks
  // behind the longest marker, =tv-retro=. The missing line end at the very end of the magazine
  // becomes "none".
  EXPECT_EQ(Entries(unpacked),
            "text \"KELMAR data\"\n"
            "=Cover=     sections/cover.txt\n"
            "text \"\"\n"
            "=Matrix=    sections/matrix.txt\n"
            "=cover=     sections/cover-2.txt\n"
            "=tv-retro=  sections/tv-retro.txt\n"
            "=a/b.c=     sections/a_b_c.txt none\n");
  std::map<std::string, std::string> expected = {
      {"sections/cover.txt", "@X0E\u2588\u2584\u2591 \u263A\u25D9\"\n\n=End= \n=end=\n=Matrix=\n"},
      {"sections/matrix.txt", ""},
      {"sections/cover-2.txt", ""},
      {"sections/tv-retro.txt", "=x_rpst=\n"},
      {"sections/a_b_c.txt", "body\n"},
  };
  EXPECT_EQ(SourcesOf(unpacked), expected);
  EXPECT_EQ(PackFromMemory(unpacked.manifest, expected), magazine);
}

TEST(MagazineUnpack, WhatNoSourceCanHoldStaysInTheManifest) {
  // The suffix s keeps the 00h, at which a plain literal would end. It holds for all the joined
  // pieces.
  std::string magazine =
      "=Nul=\r\nx\0y\r\n=End=\r\n"
      "=Cr=\rbody\r\n=End=\r\n"
      "=Open=\r\nnever closed\r\n"
      "\x1A" "SAUCE00\r\n"s;
  UnpackedMagazine unpacked = UnpackMagazine(magazine);
  EXPECT_TRUE(unpacked.sources.empty());
  // Such a section becomes one "text" entry for each line, marker and "=End=" included, under a
  // comment with the reason. All from the Ctrl-Z on is the tail, where even CR LF is written as
  // escapes.
  EXPECT_EQ(Entries(unpacked),
            "# =Nul= stays here line by line: its body holds byte 00h, which a source cannot "
            "tell from a space\n"
            "text \"=Nul=\"\ntext \"x\\x00y\"\ntext \"=End=\"\n"
            "# =Cr= stays here line by line: its line 1 ends in a lone CR\n"
            "text \"=Cr=\" cr\ntext \"body\"\ntext \"=End=\"\n"
            "# =Open= stays here line by line: no line \"=End=\" follows it\n"
            "text \"=Open=\"\ntext \"never closed\"\n"
            "tail \"\\x1ASAUCE00\\x0D\\x0A\"\n");
}

TEST(MagazineUnpack, PackingGivesBackTheSameBytes) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  std::string everyLineByte;  // all but CR, which ends a line, and Ctrl-Z, which ends the text
  for (char c : everyByte) {
    if (c != '\r' && c != '\x1A') everyLineByte += c;
  }
  // 00h is the first byte, so this drops just that one. With it the body stays in the manifest,
  // without it the body can become a source; both ways are among the cases.
  std::string noNul = everyLineByte.substr(1);
  // Line ends are cut off, doubled, mixed or absent, and markers stand before, between and after
  // sections. In `everyByte` the lone 0Dh ends a first line of 13 bytes, 0Eh to 19h form a second
  // without a line end, and 1Ah starts the tail.
  const std::string cases[] = {
      "",
      "\r\n",
      "\r",
      "\x1A",
      "=A=\r\n=End=\r\n",
      "=A=\r\n=End=",
      "=A=\r\n=End=\r",
      "=A=\r\n=End=\x1A",
      "=A=\r\n=End=\r\x1A\n",
      "=A=\r\nbody\r\n=End=\r\n\r\n\r\n",
      "note before\r\n=A=\r\na\r\n=End=\r\nbetween\r=B=\r\nb\r\n=End=\r\nafter",
      "=A=\r\nx\r\n=End=\r\n\x1A\r\n=B=\r\n=End=\r\n\x1A\x1A" + everyByte,
      "lf only\n=A=\n=End=\n",
      "=A=\r\n\n=End=\r\n\n",
      "=A=\r\n=A=\r\n=End=\r\n=A=\r\n=End=\r\n",
      "=A=\r\n" + noNul + "\r\n=End=\r\n",
      "=A=\r\n" + everyLineByte + "\r\n=End=\r\n",
      "text \"" + everyLineByte + "\\\r\n",
      "=\"q\\=\r\n=End=\r\n",
      "==\r\n===\r\n=End=\r\n",
      everyByte,
  };
  for (const auto& magazine : cases) {
    EXPECT_EQ(RoundTrip(magazine), magazine) << testing::PrintToString(magazine);
  }
}

// Magazines made of the pieces that matter to the structure, in any order.
TEST(MagazineUnpack, PackingGivesBackTheSameBytesForMixedPieces) {
  // CR LF is listed twice and so drawn twice as often, 2 times in 16, which gives more markers a
  // line of their own. The 00h needs the count, since "\0" would make an empty string.
  const std::string pieces[] = {"=A=", "=B=", "=End=", "=end=", "=End= ", "\r\n", "\r\n", "\r",
                                "\n",  "\x1A", std::string(1, '\0'), "@X0E", "\xDB\xB1", "\"\\",
                                " ",   "\x01\x1B\x7F\xFF"};
  // A fixed seed: with the same standard library each run draws the same magazines, so a failure
  // can be repeated.
  std::mt19937 random(8);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int n = 0; n < 3000; ++n) {
    std::string magazine;
    for (int i = length(random); i > 0; --i) magazine += pieces[piece(random)];
    // Stops at the first mismatch and prints that magazine escaped, where up to 3000 reports would
    // bury it.
    ASSERT_EQ(RoundTrip(magazine), magazine) << testing::PrintToString(magazine);
  }
}

}  // namespace
}  // namespace kelmar
