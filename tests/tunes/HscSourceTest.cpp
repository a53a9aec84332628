// The tune source format: what a line becomes in the module, and where a
// faulty source is reported.
#include "tunes/builder/HscSource.h"

#include <gtest/gtest.h>

#include "tunes/HscModule.h"

namespace kelmar::hsc {
namespace {

constexpr const char* kSource = R"(# a comment
title "Test"
order 1 0 1
instrument 2 "bell"
  car mult 3 level 10 attack 15 decay 4 sustain 5 release 6 wave 1 sus vib
  mod mult 7 ksl 1 level 33 attack 14 decay 3 sustain 2 release 1 wave 3 am ksr
  feedback 5 additive finetune 9
pattern 0
pattern 1
00 C-0 .. | C#4 F2 | off .. | i12 .. | B-7 .. | --- 05 | --- .. | --- .. | --- D1
63 --- 01 | --- .. | --- .. | --- .. | --- .. | --- .. | --- .. | --- .. | A-4 ..
)";

TEST(HscSource, LinesBecomeTheModuleBytes) {
  Song song = ParseSource(kSource);
  std::vector<std::uint8_t> bytes = ModuleBytes(song);
  ASSERT_EQ(bytes.size(), HscModuleSize(2));
  EXPECT_EQ(song.title, "Test");

  const std::uint8_t* instrument = bytes.data() + 2 * kHscInstrumentSize;
  const std::uint8_t want[12] = {
      0x63,         // carrier: sus, vib, mult 3
      0x97,         // modulator: am, ksr, mult 7
      10,           // carrier level
      0xC0 | 33,    // KSL 1 is stored with both bits set; the loader flips bit 7 back
      0xF4, 0xE3, 0x56, 0x21,
      0x0B,         // feedback 5, additive
      1, 3, 0x90};  // waves, fine tune in the high nibble
  for (int i = 0; i < 12; ++i) EXPECT_EQ(instrument[i], want[i]) << "byte " << i;

  EXPECT_EQ(bytes[kHscOrderOffset + 0], 1);
  EXPECT_EQ(bytes[kHscOrderOffset + 2], 1);
  EXPECT_EQ(bytes[kHscOrderOffset + 3], kHscOrderEnd);
  EXPECT_EQ(bytes[kHscOrderOffset + 50], kHscOrderEnd);

  const std::uint8_t* row0 = bytes.data() + kHscPatternOffset + kHscPatternSize;
  const std::uint8_t cells[18] = {1, 0, 4 * 12 + 1 + 1, 0xF2, kHscKeyOff, 0, 0x80, 12, 96, 0,
                                  0, 0x05, 0, 0, 0, 0, 0, 0xD1};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(row0[i], cells[i]) << "byte " << i;
  const std::uint8_t* row63 = row0 + 63 * 18;
  EXPECT_EQ(row63[1], 0x01);
  EXPECT_EQ(row63[16], 4 * 12 + 9 + 1);
  EXPECT_EQ(ValidateHscModule(bytes), HscFault::kNone);
}

TEST(HscSource, FaultsNameTheirLine) {
  struct Case {
    const char* source;
    int line;
  };
  const Case cases[] = {
      {"order 0\npattern 0\n00 C-4 ..\n", 3},                                    // too few cells
      {"order 0\npattern 0\n00 H-4 .. | | | | | | | |\n", 3},                   // no such note
      {"order 0\npattern 0\n01 --- .. |--- ..|--- ..|--- ..|--- ..|--- ..|--- ..|--- ..|--- ..\n"
       "00 --- .. |--- ..|--- ..|--- ..|--- ..|--- ..|--- ..|--- ..|--- ..\n", 4},  // rows fall
      {"order 0\ninstrument 0\n  car level 64\npattern 0\n", 3},                 // level too high
      {"order 0\npattern 1\n", 2},                                               // out of order
      {"order 0 1\npattern 0\n", 2},                                             // missing pattern
      {"pattern 0\n", 1},                                                        // no order line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      ParseSource(c.source);
      ADD_FAILURE() << "accepted";
    } catch (const SourceError& error) {
      EXPECT_EQ(error.Line(), c.line) << error.what();
    }
  }
}

}  // namespace
}  // namespace kelmar::hsc
