/*
 * Runs RenderLine against a headless machine and reads the result back from the video cells.
 * Clock, front end, machine and console are built in that order, because each is constructed from
 * the one before, and a new set for every case keeps colours and cursor from leaking into the
 * next. The checks cover the @X colour codes, the return to the default colours after a line,
 * control characters, and wrapping with the scroll at the bottom.
 */
#include "screens/RenderLine.h"

#include <gtest/gtest.h>

#include "platform/headless/HeadlessFrontEnd.h"
#include "tests/support/ScreenText.h"

namespace kelmar {
namespace {

using testing::RowTrimmed;

struct RenderCase {
  const char* name;
  std::string line;
  std::string shown;      // row 1 as seen
  int last_foreground;    // of the last visible character, if any
  int last_background;
};

TEST(RenderLine, ColourCodes) {
  const RenderCase cases[] = {
      {"plain text", "hello", "hello", 7, 0},
      {"code sets white on blue", "@X1Fab", "ab", 15, 1},
      {"background 8 is no background", "@X8Fab", "ab", 15, 0},
      {"small letter is no foreground", "@X4aab", "ab", 7, 4},
      {"small x opens no code", "@x1F", "@x1F", 7, 0},
      {"second @ is written with the first", "@@X07", "@@X07", 7, 0},
      {"code characters are @ and X", "@X@X17", "17", 7, 0},
      {"codes anywhere", "a@X0Cb@X2Ec", "abc", 14, 2},
      {"code at the end shows nothing", "ab@X1F", "ab", 7, 0},
      {"lone @ at the end is text", "ab@", "ab@", 7, 0},
      {"@X at the end is dropped", "ab@X", "ab", 7, 0},
      {"@X and a background at the end", "ab@X3", "ab", 7, 0},
      {"@ and another character", "@a@", "@a@", 7, 0},
  };
  for (const RenderCase& c : cases) {
    VirtualClock clock;
    HeadlessFrontEnd front(clock);
    Machine machine(front);
    Console console(machine);
    RenderLine(console, c.line);
    EXPECT_EQ(RowTrimmed(machine.video, 1), c.shown) << c.name;
    // Columns count from 1, so the last character of a text of n cells stands in column n: "ab" is
    // read at column 2. This needs a case whose shown text is not empty.
    std::uint8_t attribute = machine.video.At(static_cast<int>(c.shown.size()), 1).attribute;
    EXPECT_EQ(ForegroundOf(attribute), c.last_foreground) << c.name;
    EXPECT_EQ(BackgroundOf(attribute), c.last_background) << c.name;
    EXPECT_EQ(console.Foreground(), 7) << c.name;
    EXPECT_EQ(console.Background(), 0) << c.name;
    EXPECT_EQ(machine.video.Cursor(), (CursorPosition{1, 2})) << c.name;
  }
}

TEST(RenderLine, ColoursNeverCarryToTheNextLineAndControlsActInside) {
  VirtualClock clock;
  HeadlessFrontEnd front(clock);
  Machine machine(front);
  Console console(machine);
  RenderLine(console, "@X1Eab");
  // The carriage return goes back to column 1 without erasing, so X replaces c while d stays.
  RenderLine(console, "cd\rX");
  EXPECT_EQ(machine.video.At(1, 2).attribute, MakeAttribute(7, 0));
  EXPECT_EQ(RowTrimmed(machine.video, 2), "Xd");
  RenderLine(console, "");
  EXPECT_EQ(machine.video.Cursor(), (CursorPosition{1, 4}));
}

TEST(RenderLine, LongLinesWrapAndRow24Scrolls) {
  VirtualClock clock;
  HeadlessFrontEnd front(clock);
  Machine machine(front);
  Console console(machine);
  console.MoveCursor(1, 24);
  machine.video.At(1, 1).glyph = 'T';
  RenderLine(console, std::string(100, 'w'));
  EXPECT_EQ(RowTrimmed(machine.video, 1), "");  // scrolled away
  // From row 24 the first 80 characters fill that row and the other 20 go to row 25. The line end
  // then scrolls once, which moves them to rows 23 and 24.
  EXPECT_EQ(RowTrimmed(machine.video, 23), std::string(80, 'w'));
  EXPECT_EQ(RowTrimmed(machine.video, 24), std::string(20, 'w'));
  EXPECT_EQ(machine.video.Cursor(), (CursorPosition{1, 25}));
}

}  // namespace
}  // namespace kelmar
