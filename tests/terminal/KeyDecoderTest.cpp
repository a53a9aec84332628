/*
 * Feeds terminal input to DecodeInput and KeyInput and checks the kind, length and key that come
 * back. One table of sequences serves two tests: each entry is decoded whole, then cut in two at
 * each position and passed through KeyInput. The remaining tests take input that makes no key,
 * input that stops midway, and random bytes. DecodeInput's flag runs through them: with true an
 * unfinished sequence may answer kNeedMore, with false it must settle on a length of at least one
 * byte, so that a caller stepping by that length gets on.
 */
#include "platform/terminal/KeyDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/KeyInput.h"
#include "tests/terminal/InputBytes.h"

namespace kelmar {
namespace {

using Kind = DecodedInput::Kind;
using testing::AsBytes;
using testing::Hex;

// The family only labels failure messages. It is not passed to the decoder, which must tell the
// sequences of all families apart by their bytes alone.
struct KeyCase {
  const char* family;
  std::string bytes;
  KeyStroke key;
};

// Takes ints, so that the table can mix character literals and numbers; the casts narrow them to
// the bytes a KeyStroke is built from.
constexpr KeyStroke K(int character, int scan) {
  return {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}
// A key that has no character: character 0, with the scan code telling which key it is, such as
// 0x48 for the up arrow.
constexpr KeyStroke X(int scan) { return K(0, scan); }

// A modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4. So the 5 in ESC [ 1 ; 5 A is Ctrl, and
// the up arrow gives 0x8D, while a 2, Shift, leaves it at 0x48. In the CSI u form a code point
// comes first: 99;5 is Ctrl+C, character 3 with the scan code of C, and 97;3 is Alt+A, which has
// character 0.
const std::vector<KeyCase>& KeyTable() {
  // Some literals are split, as in "\x1b" "a", because a hex escape takes in every hex digit after
  // it: written together, the a would become part of the number.
  static const std::vector<KeyCase> table = {
      // xterm, VTE, kitty, Alacritty, foot, WezTerm, tmux: CSI and SS3
      {"xterm", "\x1b[A", X(0x48)},      {"xterm", "\x1b[B", X(0x50)},
      {"xterm", "\x1b[C", X(0x4D)},      {"xterm", "\x1b[D", X(0x4B)},
      {"xterm", "\x1b[H", X(0x47)},      {"xterm", "\x1b[F", X(0x4F)},
      {"xterm", "\x1bOA", X(0x48)},      {"xterm", "\x1bOD", X(0x4B)},
      {"xterm", "\x1bOH", X(0x47)},      {"xterm", "\x1bOF", X(0x4F)},
      {"xterm", "\x1b[2~", X(0x52)},     {"xterm", "\x1b[3~", X(0x53)},
      {"xterm", "\x1b[5~", X(0x49)},     {"xterm", "\x1b[6~", X(0x51)},
      {"xterm", "\x1bOP", X(0x3B)},      {"xterm", "\x1bOQ", X(0x3C)},
      {"xterm", "\x1bOR", X(0x3D)},      {"xterm", "\x1bOS", X(0x3E)},
      {"xterm", "\x1b[15~", X(0x3F)},    {"xterm", "\x1b[17~", X(0x40)},
      {"xterm", "\x1b[18~", X(0x41)},    {"xterm", "\x1b[19~", X(0x42)},
      {"xterm", "\x1b[20~", X(0x43)},    {"xterm", "\x1b[21~", X(0x44)},
      {"xterm", "\x1b[23~", X(0x85)},    {"xterm", "\x1b[24~", X(0x86)},
      {"xterm", "\x1b[1;2P", X(0x54)},   {"xterm", "\x1b[1;5P", X(0x5E)},
      {"xterm", "\x1b[1;2R", X(0x56)},   {"xterm", "\x1b[1;5R", X(0x60)},  // not cursor positions
      {"xterm", "\x1b[1;3P", X(0x68)},   {"xterm", "\x1b[1;2S", X(0x57)},
      {"xterm", "\x1b[15;2~", X(0x58)},  {"xterm", "\x1b[21;2~", X(0x5D)},
      {"xterm", "\x1b[21;5~", X(0x67)},  {"xterm", "\x1b[21;3~", X(0x71)},
      {"xterm", "\x1b[24;2~", X(0x88)},  {"xterm", "\x1b[23;5~", X(0x89)},
      {"xterm", "\x1b[1;2A", X(0x48)},   {"xterm", "\x1b[1;5A", X(0x8D)},
      {"xterm", "\x1b[1;3D", X(0x9B)},   {"xterm", "\x1b[1;7C", X(0x9D)},
      {"xterm", "\x1b[5;5~", X(0x84)},   {"xterm", "\x1b[3;5~", X(0x93)},
      {"xterm", "\x1b[Z", X(0x0F)},      {"xterm", "\x1bO2P", X(0x54)},
      // Linux console
      {"linux", "\x1b[[A", X(0x3B)},     {"linux", "\x1b[[B", X(0x3C)},
      {"linux", "\x1b[[E", X(0x3F)},     {"linux", "\x1b[1~", X(0x47)},
      {"linux", "\x1b[4~", X(0x4F)},     {"linux", "\x1b[25~", X(0x56)},
      {"linux", "\x1b[34~", X(0x5D)},
      // rxvt
      {"rxvt", "\x1b[7~", X(0x47)},      {"rxvt", "\x1b[8~", X(0x4F)},
      {"rxvt", "\x1b[11~", X(0x3B)},     {"rxvt", "\x1b[14~", X(0x3E)},
      {"rxvt", "\x1b[a", X(0x48)},       {"rxvt", "\x1b[d", X(0x4B)},
      {"rxvt", "\x1bOa", X(0x8D)},       {"rxvt", "\x1bOd", X(0x73)},
      {"rxvt", "\x1b[5^", X(0x84)},      {"rxvt", "\x1b[11^", X(0x5E)},
      {"rxvt", "\x1b[11@", X(0x5E)},     {"rxvt", "\x1b[23$", X(0x87)},
      {"rxvt", "\x1b[2$", X(0x52)},      {"rxvt", "\x1b\x1b[A", X(0x98)},
      {"rxvt", "\x1b\x1bOP", X(0x68)},   {"rxvt", "\x1b\x1b[5~", X(0x99)},
      // CSI u (kitty's disambiguate mode) and xterm's modifyOtherKeys
      {"csi-u", "\x1b[27u", K(0x1B, 0x01)},    {"csi-u", "\x1b[13u", K(0x0D, 0x1C)},
      {"csi-u", "\x1b[127u", K(0x08, 0x0E)},   {"csi-u", "\x1b[9;2u", X(0x0F)},
      {"csi-u", "\x1b[99;5u", K(0x03, 0x2E)},  {"csi-u", "\x1b[122;5u", K(0x1A, 0x2C)},
      {"csi-u", "\x1b[97;6u", K(0x01, 0x1E)},  {"csi-u", "\x1b[97;3u", X(0x1E)},
      {"csi-u", "\x1b[49;3u", X(0x78)},        {"csi-u", "\x1b[97;5:1u", K(0x01, 0x1E)},
      {"csi-u", "\x1b[57399u", K('0', 0x0B)},  {"csi-u", "\x1b[57417u", X(0x4B)},
      {"csi-u", "\x1b[57419;5u", X(0x8D)},     {"csi-u", "\x1b[57414u", K(0x0D, 0x1C)},
      {"csi-u", "\x1b[233u", K(0x82, 0)},      {"csi-u", "\x1b[27;3u", X(0x01)},
      {"modify", "\x1b[27;5;99~", K(0x03, 0x2E)}, {"modify", "\x1b[27;3;97~", X(0x1E)},
      {"modify", "\x1b[27;2;9~", X(0x0F)},
      // Alt as an Esc prefix
      {"alt", "\x1b" "a", X(0x1E)},  {"alt", "\x1bz", X(0x2C)},  {"alt", "\x1b" "A", X(0x1E)},
      {"alt", "\x1b" "1", X(0x78)},  {"alt", "\x1b" "0", X(0x81)}, {"alt", "\x1b\r", X(0x1C)},
      {"alt", "\x1b-", X(0x82)},
      // Plain bytes: the byte as character, with its key's scan code
      {"plain", "a", K('a', 0x1E)},      {"plain", "A", K('A', 0x1E)},
      {"plain", "1", K('1', 0x02)},      {"plain", " ", K(' ', 0x39)},
      {"plain", "\r", K(13, 0x1C)},      {"plain", "\t", K(9, 0x0F)},
      {"plain", "\x7f", K(8, 0x0E)},     {"plain", "\x08", K(8, 0x0E)},
      {"plain", "\x03", K(3, 0x2E)},     {"plain", "\x1a", K(26, 0x2C)},
      // UTF-8 text kept where code page 437 has it
      {"utf-8", "\xc3\xa9", K(0x82, 0)},      {"utf-8", "\xe2\x96\x88", K(0xDB, 0)},
      {"utf-8", "\xc2\xa0", K(0xFF, 0)},      {"utf-8", "\xce\xb1", K(0xE0, 0)},
  };
  return table;
}

TEST(KeyDecoder, EachTerminalFamilysKeys) {
  for (const KeyCase& c : KeyTable()) {
    // True stands for more bytes possibly on their way; a complete sequence must be recognized
    // even so, without waiting for them.
    const DecodedInput d = DecodeInput(AsBytes(c.bytes), true);
    EXPECT_EQ(d.kind, Kind::kKey) << c.family << " " << Hex(c.bytes);
    // Were the length too short, the tail of the sequence would be read as further keys.
    EXPECT_EQ(d.length, c.bytes.size()) << c.family << " " << Hex(c.bytes);
    EXPECT_EQ(d.key, c.key) << c.family << " " << Hex(c.bytes) << ": got " << int(d.key.character)
                            << "/" << std::hex << int(d.key.scan);
  }
}

TEST(KeyDecoder, EveryKeySplitAcrossTwoReadsDecodesTheSame) {
  for (const KeyCase& c : KeyTable()) {
    // Both parts hold at least one byte, so entries of a single byte are not tried here.
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      KeyInput input(25);
      // Times are plain arguments, so the test need not sleep. The span views a temporary string
      // that is gone after this statement.
      input.Append(AsBytes(c.bytes.substr(0, split)), 1000);
      // The first part must yield nothing yet, even where it could be a key by itself, as a lone
      // ESC could.
      EXPECT_FALSE(input.Next(1000)) << Hex(c.bytes) << " split at " << split;
      input.Append(AsBytes(c.bytes.substr(split)), 1010);
      auto d = input.Next(1010);
      // Fatal, because d is dereferenced below.
      ASSERT_TRUE(d) << Hex(c.bytes) << " split at " << split;
      EXPECT_EQ(d->key, c.key) << Hex(c.bytes) << " split at " << split;
      // The two parts make one key, with no stray bytes left to decode.
      EXPECT_FALSE(input.Next(1010));
    }
  }
}

TEST(KeyDecoder, BreaksAndBytesThatMakeNoKey) {
  // A length short of the input shows where decoding resumes. ESC [ 1 ; 5 broken off by Ctrl-C
  // gives 5, which leaves the Ctrl-C to be decoded as input of its own; C3 before a parenthesis
  // gives 1, so the parenthesis is not lost.
  struct Case {
    std::string bytes;
    Kind kind;
    std::size_t length;  // 0: all of it
  } cases[] = {
      {"\x1b[57362;5u", Kind::kBreak, 0},   // Ctrl+Pause, kitty
      {"\x1b[27;5;57362~", Kind::kBreak, 0},  // Ctrl+Pause, modifyOtherKeys form
      {"\x1b[57362u", Kind::kNotKey, 8},     // Pause alone
      {"\x1b[?1u", Kind::kNotKey, 5},        // kitty's flags report
      {"\x1b[97;1:3u", Kind::kNotKey, 0},   // a key release
      {"\x1b[<0;3;4M", Kind::kNotKey, 0},   // mouse
      {"\x1b[I", Kind::kNotKey, 3},          // focus
      {"\x1b[1;5E", Kind::kNotKey, 6},       // keypad 5
      {"\xe2\x82\xac", Kind::kNotKey, 3},    // euro sign: no CP437 glyph
      {"\xf0\x9f\x98\x80", Kind::kNotKey, 4},
      {"\x1b\xe2\x82\xac", Kind::kNotKey, 4},  // Alt + non-ASCII
      {"\x80", Kind::kNotKey, 1},
      {"\xc3(", Kind::kNotKey, 1},           // a lead byte without its tail
      {"\xc0\xaf", Kind::kNotKey, 1},        // overlong
      {"\xed\xa0\x80", Kind::kNotKey, 1},    // surrogate: refused at its second byte
      {"\x1b[1;5\x03", Kind::kNotKey, 5},    // a sequence broken off by Ctrl-C
      {"\x1b[" + std::string(70, '1'), Kind::kNotKey, 0},
      // control strings, whatever they hold, up to BEL or ST; CAN cancels
      {"\x1bP1$r0m\x1b\\", Kind::kNotKey, 0},    // DECRQSS answer
      {"\x1b_Gi=1;OK\x1b\\", Kind::kNotKey, 0},  // kitty graphics answer
      {"\x1b^x\r\x03q\x1b\\", Kind::kNotKey, 0},
      {"\x1b]0;" + std::string(100, 'q') + "\a", Kind::kNotKey, 0},
      {"\x1b]0;q\x18x", Kind::kNotKey, 6},
      {"\x1b]0;" + std::string(70, 'q'), Kind::kStringOpen, 0},
      {"\x1b]0;" + std::string(70, 'q') + "\x1b", Kind::kStringOpen, 74},  // the ESC may begin ST
      {"\x1b]0;q\x1b[A", Kind::kNotKey, 5},   // broken off by a key
      {"\x1b]\x1b]", Kind::kKey, 2},           // Alt+] twice
  };
  for (const Case& c : cases) {
    const DecodedInput d = DecodeInput(AsBytes(c.bytes), true);
    EXPECT_EQ(d.kind, c.kind) << Hex(c.bytes);
    EXPECT_EQ(d.length, c.length ? c.length : c.bytes.size()) << Hex(c.bytes);
  }
}

TEST(KeyDecoder, IncompleteSequencesSettleWhenTheTerminalIsQuiet) {
  struct Case {
    std::string bytes;
    Kind kind;
    std::size_t length;
    // Compared only for kKey; the other entries leave it empty.
    KeyStroke key;
  } cases[] = {
      {"\x1b", Kind::kKey, 1, K(0x1B, 0x01)},
      {"\x1b[", Kind::kKey, 2, X(0x1A)},     // Alt+[
      {"\x1bO", Kind::kKey, 2, X(0x18)},     // Alt+O
      {"\x1b\x1b", Kind::kKey, 1, K(0x1B, 0x01)},  // Esc, Esc
      {"\x1b]", Kind::kKey, 2, X(0x1B)},    // Alt+]
      {"\x1bP", Kind::kKey, 2, X(0x19)},    // Alt+P
      {"\x1b]\x1b", Kind::kKey, 2, X(0x1B)},  // Alt+], then an Esc
      {"\x1b[1;", Kind::kNotKey, 4, {}},
      {"\x1b[[", Kind::kNotKey, 3, {}},
      {"\x1b]4;1;rgb:1", Kind::kStringOpen, 11, {}},  // skipped to its end
      {"\x1bPq\x1b", Kind::kStringOpen, 3, {}},
      {"\xe2\x96", Kind::kNotKey, 2, {}},
  };
  for (const Case& c : cases) {
    // The same bytes are decoded twice. While more may come, ESC [ could still grow into an arrow
    // key and gives kNeedMore; once none are expected, it is Alt+[.
    EXPECT_EQ(DecodeInput(AsBytes(c.bytes), true).kind, Kind::kNeedMore) << Hex(c.bytes);
    const DecodedInput d = DecodeInput(AsBytes(c.bytes), false);
    EXPECT_EQ(d.kind, c.kind) << Hex(c.bytes);
    // Two ESC bytes settle with length 1, so that the second is decoded afresh. After ESC P q ESC
    // the length is 3: the last ESC stays, since it may begin the string's terminator.
    EXPECT_EQ(d.length, c.length) << Hex(c.bytes);
    if (c.kind == Kind::kKey) {
      EXPECT_EQ(d.key, c.key) << Hex(c.bytes);
    }
  }
}

TEST(KeyDecoder, ArbitraryBytesNeverHangOrOverrun) {
  // Bytes drawn mostly from those that start and continue sequences.
  const std::string alphabet = "\x1b\x1b\x1b[[[O;;:~u$^@?<0123456789AZaPc\x03\r\x7f\x80\xc3\xe2\xf0\xbf\x9f";
  // The fixed seed gives the same inputs in each run, so a failure can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 40, '\0');
    // ESC and [ stand three times each in the alphabet, and so come up three times as often as a
    // byte that stands there once.
    for (char& b : bytes) b = alphabet[random() % alphabet.size()];
    // A view into bytes, which must stay unchanged while rest is in use.
    std::span<const std::uint8_t> rest = AsBytes(bytes);
    int steps = 0;
    while (!rest.empty()) {
      const DecodedInput eager = DecodeInput(rest, true);
      // The length is checked only when the decoder reached a decision; under kNeedMore there is
      // nothing to step over yet.
      if (eager.kind != Kind::kNeedMore) {
        ASSERT_GE(eager.length, 1u) << Hex(bytes);
        ASSERT_LE(eager.length, rest.size()) << Hex(bytes);
      }
      // This answer drives the loop, as it may not be kNeedMore. A length of 0 would loop forever,
      // and one beyond the rest would make subspan's argument invalid.
      const DecodedInput settled = DecodeInput(rest, false);
      ASSERT_NE(settled.kind, Kind::kNeedMore) << Hex(bytes);
      ASSERT_GE(settled.length, 1u) << Hex(bytes);
      ASSERT_LE(settled.length, rest.size()) << Hex(bytes);
      rest = rest.subspan(settled.length);
      // At most 39 bytes, each step taking at least one, make at most 39 steps.
      ASSERT_LE(++steps, 40);
    }
  }
}

}  // namespace
}  // namespace kelmar
