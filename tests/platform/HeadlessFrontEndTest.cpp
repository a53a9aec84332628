#include "platform/HeadlessFrontEnd.h"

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
  for (int i = 0; i < 64; ++i) machine.DelayMs(10);
  EXPECT_EQ(clock.Now(), 640);
  ASSERT_EQ(front.Frames().size(), 64u);
  EXPECT_EQ(front.Frames()[1].time, 10);
  machine.DelayMs(0);
  EXPECT_EQ(clock.Now(), 640);
  ASSERT_NE(front.FrameAt(15), nullptr);
  EXPECT_EQ(front.FrameAt(15)->time, 10);
  EXPECT_EQ(front.FrameAt(-1), nullptr);
}

}  // namespace
}  // namespace kelmar
