/*
 * Runs fades on a machine with a virtual clock and a front end that records the presented frames,
 * so times and colours can be compared exactly. Levels scale from the copy that SavePalette takes,
 * not from what the DAC holds at the moment. A fade therefore needs a save first, and without one
 * it gives black.
 */
#include "palette/Fader.h"

#include <gtest/gtest.h>

#include "platform/headless/HeadlessFrontEnd.h"

namespace kelmar {
namespace {

class FaderTest : public ::testing::Test {
 protected:
  // Each member is constructed from the one above it, so this order must stay.
  VirtualClock clock;
  HeadlessFrontEnd front{clock};
  Machine machine{front};
  Fader fader{machine};
};

TEST_F(FaderTest, LevelsScaleEveryComponentDownwards) {
  // Entry 7 is light grey, 42 in every component.
  fader.SavePalette();
  // Fractions are dropped: 42 * 62 / 63 is 41.33 and gives 41, 42 * 1 / 63 gives 0.
  const struct {
    int level, value;
  } cases[] = {{63, 42}, {62, 41}, {32, 21}, {2, 1}, {1, 0}, {0, 0}};
  for (const auto& c : cases) {
    fader.SetPaletteLevel(static_cast<std::uint8_t>(c.level));
    EXPECT_EQ(machine.dac.Read(7).green.Value(), c.value) << c.level;
  }
  // A component of 1 is 0 at every level below 63.
  machine.dac.Write(9, {Sixbit(1), Sixbit(63), Sixbit(0)});
  // Without this second save, entry 9 would still scale from its old levels.
  fader.SavePalette();
  fader.SetPaletteLevel(62);
  EXPECT_EQ(machine.dac.Read(9), (Rgb666{Sixbit(0), Sixbit(62), Sixbit(0)}));
}

TEST_F(FaderTest, FadeOutThenInRestoresEveryEntryAndLeavesTheRestAlone) {
  Dac before = machine.dac;
  machine.dac.Write(100, {Sixbit(5), Sixbit(6), Sixbit(7)});
  fader.SavePalette();
  fader.FadeOut(10);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(machine.dac.Read(i), Rgb666{}) << i;
  EXPECT_EQ(machine.dac.Read(100), (Rgb666{Sixbit(5), Sixbit(6), Sixbit(7)}));
  fader.FadeIn(10);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(machine.dac.Read(i), before.Read(i)) << i;
}

TEST_F(FaderTest, FadeInBeforeAnySaveWritesBlack) {
  fader.FadeIn(0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(machine.dac.Read(i), Rgb666{}) << i;
}

TEST_F(FaderTest, SixtyFourStepsOfTenMillisecondsEachPresented) {
  fader.SavePalette();
  fader.FadeOut(10);
  // Levels 63 down to 0 make 64 steps of 10 ms; each presents before it waits, so the first frame
  // is at 0.
  EXPECT_EQ(clock.Now(), 640);
  ASSERT_EQ(front.Frames().size(), 64u);
  for (int step = 0; step < 64; ++step) {
    const TextScreen& frame = front.Frames()[step];
    EXPECT_EQ(frame.time, step * 10);
    // Light grey at level 63 - step.
    EXPECT_EQ(frame.colours[7].red, Sixbit(42 * (63 - step) / 63).To8bit()) << step;
  }
  EXPECT_EQ(front.Frames().back().colours[15], Rgb888{});
  fader.FadeIn(0);  // no waiting at all
  EXPECT_EQ(clock.Now(), 640);
  EXPECT_EQ(front.Frames().back().colours[15], (Rgb888{255, 255, 255}));
}

}  // namespace
}  // namespace kelmar
