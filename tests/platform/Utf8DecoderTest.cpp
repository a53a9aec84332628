// The one UTF-8 decoder: characters, cut-short ones, and every malformed
// form with the length to skip.
#include "platform/Utf8Decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/Cp437.h"

namespace kelmar {
namespace {

using Kind = Utf8Decoded::Kind;
using namespace std::string_literals;

std::string Hex(const std::string& bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    out += buffer;
  }
  return out;
}

TEST(Utf8Decoder, DecodesTheFrontOfTheBytes) {
  const struct {
    std::string bytes;
    Kind kind;
    std::size_t length;
    char32_t character;
  } cases[] = {
      {"A", Kind::kCharacter, 1, U'A'},
      {"\0x"s, Kind::kCharacter, 1, 0},
      {"\x7F", Kind::kCharacter, 1, 0x7F},
      {"\xC2\x80", Kind::kCharacter, 2, 0x80},
      {"\xC3\xA9x", Kind::kCharacter, 2, 0xE9},  // only the first character is taken
      {"\xDF\xBF", Kind::kCharacter, 2, 0x7FF},
      {"\xE0\xA0\x80", Kind::kCharacter, 3, 0x800},
      {"\xED\x9F\xBF", Kind::kCharacter, 3, 0xD7FF},
      {"\xEE\x80\x80", Kind::kCharacter, 3, 0xE000},
      {"\xEF\xBF\xBF", Kind::kCharacter, 3, 0xFFFF},
      {"\xF0\x90\x80\x80", Kind::kCharacter, 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", Kind::kCharacter, 4, 0x10FFFF},
      // cut short: more bytes may finish it
      {"", Kind::kNeedMore, 0, 0},
      {"\xC3", Kind::kNeedMore, 0, 0},
      {"\xE0", Kind::kNeedMore, 0, 0},
      {"\xE2\x82", Kind::kNeedMore, 0, 0},
      {"\xED", Kind::kNeedMore, 0, 0},
      {"\xF0\x9F\x98", Kind::kNeedMore, 0, 0},
      // overlong forms, refused at the first byte that makes them so
      {"\xC0\xAF", Kind::kMalformed, 1, 0},  // "/"
      {"\xC1\xBF", Kind::kMalformed, 1, 0},
      {"\xE0\x80\xAF", Kind::kMalformed, 1, 0},
      {"\xE0\x9F\xBF", Kind::kMalformed, 1, 0},
      {"\xE0\x80", Kind::kMalformed, 1, 0},
      {"\xF0\x80\x80\xAF", Kind::kMalformed, 1, 0},
      {"\xF0\x8F\xBF\xBF", Kind::kMalformed, 1, 0},
      // surrogates
      {"\xED\xA0\x80", Kind::kMalformed, 1, 0},
      {"\xED\xBF\xBF", Kind::kMalformed, 1, 0},
      {"\xED\xA0", Kind::kMalformed, 1, 0},
      // past U+10FFFF
      {"\xF4\x90\x80\x80", Kind::kMalformed, 1, 0},
      {"\xF4\x90", Kind::kMalformed, 1, 0},
      {"\xF5\x80\x80\x80", Kind::kMalformed, 1, 0},
      {"\xF8\x88\x80\x80\x80", Kind::kMalformed, 1, 0},
      {"\xFF", Kind::kMalformed, 1, 0},
      // stray continuation bytes, and tails broken off: the breaking byte is kept
      {"\x80", Kind::kMalformed, 1, 0},
      {"\xBF\x80", Kind::kMalformed, 1, 0},
      {"\xC3(", Kind::kMalformed, 1, 0},
      {"\xE2\x82(", Kind::kMalformed, 2, 0},
      {"\xF0\x9F\x98(", Kind::kMalformed, 3, 0},
      {"\xE2\xC3\xA9", Kind::kMalformed, 1, 0},
  };
  for (const auto& c : cases) {
    const Utf8Decoded d = DecodeUtf8(c.bytes);
    EXPECT_EQ(d.kind, c.kind) << Hex(c.bytes);
    EXPECT_EQ(d.length, c.length) << Hex(c.bytes);
    EXPECT_EQ(d.character, c.character) << Hex(c.bytes);
  }
}

TEST(Utf8Decoder, EveryCharacterComesBackFromItsEncoding) {
  char buffer[5] = {};
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c == 0xD800) c = 0xE000;
    const std::size_t length = static_cast<std::size_t>(AppendUtf8(buffer, c) - buffer);
    const std::string bytes(buffer, length);
    const Utf8Decoded d = DecodeUtf8(bytes);
    ASSERT_EQ(d.kind, Kind::kCharacter) << Hex(bytes);
    ASSERT_EQ(d.length, length) << Hex(bytes);
    ASSERT_EQ(d.character, c) << Hex(bytes);
    // Every proper start of it waits for the rest.
    for (std::size_t n = 1; n < length; ++n) {
      ASSERT_EQ(DecodeUtf8(bytes.substr(0, n)).kind, Kind::kNeedMore) << Hex(bytes) << n;
    }
  }
}

}  // namespace
}  // namespace kelmar
