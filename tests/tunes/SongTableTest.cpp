// The built-in modules as the program holds them: sizes, layout and order
// lists, and that each passes the player's validation.
#include "tunes/SongTable.h"

#include <gtest/gtest.h>

#include "tunes/HscModule.h"

namespace kelmar {
namespace {

struct Expected {
  std::size_t size;
  int patterns;
  int positions;
};

constexpr Expected kExpected[kSongCount] = {
    {11955, 9, 19}, {5043, 3, 5}, {18867, 15, 34}, {9651, 7, 14}, {7347, 5, 11}};

TEST(SongTable, EachModuleHasItsSizePatternsAndOrderList) {
  for (int i = 0; i < kSongCount; ++i) {
    SCOPED_TRACE("tune " + std::to_string(i));
    std::span<const std::uint8_t> song = SongTable[i];
    const Expected& want = kExpected[i];
    ASSERT_EQ(song.size(), want.size);
    EXPECT_EQ(song.size(), HscModuleSize(want.patterns));
    EXPECT_EQ(HscPatternCount(song), want.patterns);
    EXPECT_EQ(HscOrderLength(song), want.positions);
    for (int position = 0; position < want.positions; ++position) {
      EXPECT_LT(song[kHscOrderOffset + position], want.patterns) << "position " << position;
    }
    // The list ends with FFh where it should, and every byte after is FFh.
    for (std::size_t position = want.positions; position < kHscOrderSize; ++position) {
      EXPECT_EQ(song[kHscOrderOffset + position], kHscOrderEnd) << "position " << position;
    }
    EXPECT_EQ(ValidateHscModule(song), HscFault::kNone) << HscFaultName(ValidateHscModule(song));
  }
}

TEST(SongTable, EveryPatternIsPlayedAndEveryChannelHasAnInstrument) {
  for (int i = 0; i < kSongCount; ++i) {
    SCOPED_TRACE("tune " + std::to_string(i));
    std::span<const std::uint8_t> song = SongTable[i];
    std::vector<bool> used(HscPatternCount(song), false);
    for (int position = 0; position < HscOrderLength(song); ++position) {
      used[song[kHscOrderOffset + position]] = true;
    }
    for (std::size_t p = 0; p < used.size(); ++p) EXPECT_TRUE(used[p]) << "pattern " << p;
    // Channel n starts with instrument n: each must have a sounding carrier.
    for (int channel = 0; channel < kHscChannels; ++channel) {
      auto instrument = song.subspan(channel * kHscInstrumentSize, kHscInstrumentSize);
      EXPECT_NE(instrument[4] >> 4, 0) << "instrument " << channel << " has no attack";
    }
  }
}

TEST(SongTable, TuneZeroIsStoredWithOneMoreZeroByte) {
  EXPECT_EQ(SongTable[0].data()[SongTable[0].size()], 0);
}

}  // namespace
}  // namespace kelmar
