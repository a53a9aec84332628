#include "platform/headless/HeadlessFrontEnd.h"

#include <gtest/gtest.h>

#include "platform/Machine.h"

namespace kelmar {
namespace {

TEST(HeadlessFrontEnd, KeysArriveWhenTheReaderWaitsAndTimeFollowsPauses) {
  VirtualClock clock;
  HeadlessFrontEnd front(clock);
  ScriptStep late = Key('b');
  late.pause = 2000;
  front.Append(Key('a'));
  front.Append(late);
  Machine machine(front);
  machine.DelayMs(50);  // an idle key is not typed during a delay
  EXPECT_TRUE(machine.keyboard.Empty());
  machine.WaitForKey();
  EXPECT_EQ(machine.keyboard.Pop().character, 'a');
  EXPECT_EQ(clock.Now(), 50);
  machine.WaitForKey();
  EXPECT_EQ(machine.keyboard.Pop().character, 'b');
  EXPECT_EQ(clock.Now(), 2050);
  EXPECT_THROW(machine.WaitForKey(), ScriptExhausted);
}

TEST(HeadlessFrontEnd, TimedKeyArrivesDuringADelay) {
  VirtualClock clock;
  ScriptStep typed = Key('x');
  typed.pause = 15;
  typed.when_idle = false;
  HeadlessFrontEnd front(clock, {typed});
  Machine machine(front);
  machine.DelayMs(40);
  EXPECT_EQ(clock.Now(), 40);
  ASSERT_FALSE(machine.keyboard.Empty());
  EXPECT_EQ(machine.keyboard.Pop().character, 'x');
}

TEST(HeadlessFrontEnd, DelaysChainToDeadlinesAndEachPresents) {
  VirtualClock clock;
  HeadlessFrontEnd front(clock);
  Machine machine(front);
  // Drawing takes 3 ms before every step; the steps still keep to the
  // deadlines of the first one, 10 ms apart.
  for (int i = 0; i < 64; ++i) {
    clock.AdvanceTo(clock.Now() + 3);
    machine.DelayMs(10);
  }
  EXPECT_EQ(clock.Now(), 3 + 640);
  ASSERT_EQ(front.Frames().size(), 64u);
  EXPECT_EQ(front.Frames()[0].time, 3);
  EXPECT_EQ(front.Frames()[1].time, 16);
  machine.DelayMs(0);
  EXPECT_EQ(clock.Now(), 643);
  ASSERT_NE(front.FrameAt(20), nullptr);
  EXPECT_EQ(front.FrameAt(20)->time, 16);
  EXPECT_EQ(front.FrameAt(-1), nullptr);
}

struct GapCase {
  const char* name;
  Milliseconds gap;  // from the end of one delay to the start of the next
  Milliseconds end;  // when the next DelayMs(10) returns
};

// A delay that starts soon after the previous one continues its chain (and
// catches up by not waiting once its deadline has passed); one that starts
// after a longer pause waits its whole length.
TEST(HeadlessFrontEnd, ChainEndsAfterAPause) {
  const GapCase cases[] = {
      {"short drawing time", 4, 1010},
      {"deadline passed, within the chain", 60, 1060},
      {"a pause longer than the chain", 150, 1160},
  };
  for (const GapCase& c : cases) {
    VirtualClock clock(990);
    HeadlessFrontEnd front(clock);
    Machine machine(front);
    machine.DelayMs(10);
    ASSERT_EQ(clock.Now(), 1000);
    clock.AdvanceTo(1000 + c.gap);
    machine.DelayMs(10);
    EXPECT_EQ(clock.Now(), c.end) << c.name;
  }
}

}  // namespace
}  // namespace kelmar
