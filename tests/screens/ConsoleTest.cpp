/*
 * Drives a console on a headless machine and checks the cursor, the cells in video memory and the
 * keys handed back. Input arrives either as steps appended to the front end's script or straight
 * through the machine's keyboard. The Break tests put capturing hooks in place first, so that the
 * end of the program shows up as a ProgramExit exception and a report in a string.
 */
#include "screens/Console.h"

#include <gtest/gtest.h>

#include "platform/headless/HeadlessFrontEnd.h"
#include "process/ProgramEnd.h"
#include "tests/support/ScreenText.h"

namespace kelmar {
namespace {

using testing::RowText;
using testing::RowTrimmed;

// Members are built in the order declared, and each object here is constructed from the one before
// it, so the order from clock to console must stay.
class ConsoleTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  HeadlessFrontEnd front{clock};
  Machine machine{front};
  Console console{machine};
  VideoMemory& video = machine.video;
  CursorPosition Cursor() { return video.Cursor(); }
};

TEST_F(ConsoleTest, StartsInTheColoursUnderTheCursor) {
  EXPECT_EQ(console.Foreground(), 7);
  EXPECT_EQ(console.Background(), 0);
  machine.video.At(3, 2).attribute = MakeAttribute(14, 1);
  machine.video.SetCursor({3, 2});
  Console other(machine);
  EXPECT_EQ(other.Foreground(), 14);
  EXPECT_EQ(other.Background(), 1);
}

TEST_F(ConsoleTest, ControlCharacters) {
  console.MoveCursor(5, 3);
  console.WriteChar(7);
  EXPECT_EQ(front.Beeps(), 1);
  EXPECT_EQ(Cursor(), (CursorPosition{5, 3}));
  // From column 5 the two letters take the cursor to 7, and the backspace brings it to 6.
  console.WriteText("ab\b");
  EXPECT_EQ(Cursor(), (CursorPosition{6, 3}));
  EXPECT_EQ(RowTrimmed(video, 3), "    ab");  // nothing erased
  console.WriteText("\r\b");
  EXPECT_EQ(Cursor(), (CursorPosition{1, 3}));  // not past column 1
  console.MoveCursor(10, 3);
  console.WriteChar(10);
  EXPECT_EQ(Cursor(), (CursorPosition{10, 4}));  // same column
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  console.WriteText(std::string_view("\t\x1B\x00\x1A", 4));
  EXPECT_EQ(RowText(video, 4).substr(9, 4), std::string("\t\x1B\x00\x1A", 4));  // drawn as glyphs
}

TEST_F(ConsoleTest, WrapAfterColumn80AndScrollOnRow25) {
  console.SetForeground(14);
  console.SetBackground(1);
  console.MoveCursor(80, 1);
  console.WriteChar('x');
  EXPECT_EQ(Cursor(), (CursorPosition{1, 2}));

  // Rows 1 to 25 get the letters A to Y, so the letter on a row tells how far the screen has
  // scrolled.
  for (int row = 1; row <= 25; ++row) {
    console.MoveCursor(1, row);
    console.WriteChar(static_cast<std::uint8_t>('A' + row - 1));
  }
  // A background other than the rows' 1 shows which colours the scrolled-in row takes.
  console.SetBackground(4);
  console.MoveCursor(80, 25);
  console.WriteChar('z');  // the wrap on row 25 scrolls at once
  EXPECT_EQ(Cursor(), (CursorPosition{1, 25}));
  EXPECT_EQ(RowTrimmed(video, 1), "B");
  EXPECT_EQ(RowText(video, 24), "Y" + std::string(78, ' ') + "z");
  EXPECT_EQ(RowText(video, 25), std::string(80, ' '));
  EXPECT_EQ(video.At(1, 25).attribute, MakeAttribute(14, 4));  // blank in the current colours
  console.WriteChar(10);  // LF on row 25 scrolls again
  EXPECT_EQ(RowTrimmed(video, 1), "C");
}

TEST_F(ConsoleTest, MoveCursorOffTheScreenLeavesIt) {
  console.MoveCursor(7, 9);
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}}) {
    console.MoveCursor(column, row);
    EXPECT_EQ(Cursor(), (CursorPosition{7, 9}));
  }
  console.MoveCursor(80, 25);
  EXPECT_EQ(Cursor(), (CursorPosition{80, 25}));
}

TEST_F(ConsoleTest, ColoursAndClear) {
  // Background 9 reads back as 1, its low three bits.
  console.SetBackground(9);
  EXPECT_EQ(console.Background(), 1);
  console.SetForeground(12);
  console.SetBackground(6);
  EXPECT_EQ(console.Foreground(), 12);
  console.WriteText("abc");
  console.ClearScreen();
  EXPECT_EQ(Cursor(), (CursorPosition{1, 1}));
  for (const Cell& cell : video.Cells()) ASSERT_EQ(cell, (Cell{' ', MakeAttribute(12, 6)}));
}

// An extended key takes two reads: the 0 comes first, and the next call gives the scan code before
// any later key.
TEST_F(ConsoleTest, GetKeyGivesZeroThenTheScanCode) {
  front.Append(Key('q'));
  front.Append(ExtendedKey(scan::kDown));
  front.Append(Key(3));
  EXPECT_EQ(console.GetKey(), 'q');
  EXPECT_EQ(console.GetKey(), 0);
  EXPECT_EQ(console.GetKey(), 0x50);
  EXPECT_EQ(console.GetKey(), 3);  // Ctrl-C is an ordinary key
}

TEST_F(ConsoleTest, BreakIsActedOnAtTheNextKeyRead) {
  std::string report;
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  console.MoveCursor(1, 5);
  console.SetForeground(14);
  machine.keyboard.Push(Plain('x'));
  // The key is queued ahead of the Break, yet GetKey must not return it, and the queue must end up
  // empty.
  machine.keyboard.RaiseBreak();
  try {
    console.GetKey();
    FAIL() << "GetKey returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 255);
  }
  EXPECT_EQ(RowTrimmed(video, 5), "^C");
  EXPECT_EQ(video.At(1, 5).attribute, MakeAttribute(14, 0));
  EXPECT_EQ(Cursor(), (CursorPosition{1, 6}));
  EXPECT_TRUE(machine.keyboard.Empty());
  EXPECT_EQ(report, "^C\r\n");
}

TEST_F(ConsoleTest, BreakIsActedOnAtTheNextScreenWrite) {
  std::string report;
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  machine.keyboard.RaiseBreak();
  console.MoveCursor(3, 3);  // a cursor move is no write
  console.SetForeground(2);
  EXPECT_THROW(console.WriteChar('a'), ProgramExit);
  // The ^C starts at the cursor's column 3, and the 'a' is never drawn.
  EXPECT_EQ(RowTrimmed(video, 3), "  ^C");
}

TEST_F(ConsoleTest, BreakWhileWaitingForAKey) {
  std::string report;
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  // Here the Break comes from the script, with no key queued before it.
  front.Append(Break());
  EXPECT_THROW(console.GetKey(), ProgramExit);
  EXPECT_EQ(report, "^C\r\n");
}

}  // namespace
}  // namespace kelmar
