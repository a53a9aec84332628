#include "screens/PaintFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/HeadlessFrontEnd.h"
#include "process/ProgramEnd.h"
#include "tests/support/ScreenText.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::RowText;
using testing::TempDirectory;
using testing::WriteFile;

// The colour letters of the pictures below; '?' stands for any other colour.
struct ColourLetter {
  char letter;
  std::uint8_t attribute;
};
constexpr ColourLetter kLegend[] = {
    {'.', MakeAttribute(7, 0)},
    {'y', MakeAttribute(14, 1)},
    {'g', MakeAttribute(2, 0)},
};

// A whole screen: 25 rows of 80 glyphs and 25 rows of 80 colour letters.
struct Picture {
  std::vector<std::string> glyphs;
  std::vector<std::string> colours;
};

// A picture from its first rows: short rows go on blank in 7 on 0, and so
// do the rows left out.
Picture Expected(std::vector<std::string> glyphs, std::vector<std::string> colours) {
  glyphs.resize(kScreenRows);
  colours.resize(kScreenRows);
  for (std::string& row : glyphs) row.resize(kScreenColumns, ' ');
  for (std::string& row : colours) row.resize(kScreenColumns, '.');
  return {glyphs, colours};
}

class PaintFileTest : public ::testing::Test {
 protected:
  TempDirectory dir;
  VirtualClock clock;
  HeadlessFrontEnd front{clock};
  Machine machine{front};
  Console console{machine};

  // Every cell of the frame a person sees once painting is done.
  Picture Seen() {
    machine.Present();
    const ScreenCells& cells = front.Frames().back().cells;
    Picture seen;
    for (int row = 1; row <= kScreenRows; ++row) {
      seen.glyphs.push_back(RowText(cells, row));
      std::string letters;
      for (int column = 1; column <= kScreenColumns; ++column) {
        const std::uint8_t attribute = cells[(row - 1) * kScreenColumns + column - 1].attribute;
        char letter = '?';
        for (const ColourLetter& entry : kLegend) {
          if (entry.attribute == attribute) letter = entry.letter;
        }
        letters += letter;
      }
      seen.colours.push_back(letters);
    }
    return seen;
  }

  void ExpectSeen(const Picture& expected) {
    const Picture seen = Seen();
    EXPECT_EQ(seen.glyphs, expected.glyphs);
    EXPECT_EQ(seen.colours, expected.colours);
  }
};

TEST_F(PaintFileTest, TwentyFiveLinesScrollTheFirstAway) {
  std::string file;
  for (int i = 1; i <= 25; ++i) file += "@X1Eline " + std::to_string(i) + "\r\n";
  WriteFile("art", file);
  PaintFile(console, "art");
  // The 25th line's new line scrolls: line 1 is gone, row 25 comes in blank in 7 on 0.
  ExpectSeen(Expected(
      {
          "line 2",  "line 3",  "line 4",  "line 5",  "line 6",  "line 7",  "line 8",  "line 9",
          "line 10", "line 11", "line 12", "line 13", "line 14", "line 15", "line 16", "line 17",
          "line 18", "line 19", "line 20", "line 21", "line 22", "line 23", "line 24", "line 25",
      },
      {
          "yyyyyy",  "yyyyyy",  "yyyyyy",  "yyyyyy",  "yyyyyy",  "yyyyyy",  "yyyyyy",  "yyyyyy",
          "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy",
          "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy", "yyyyyyy",
      }));
  EXPECT_EQ(machine.video.Cursor(), (CursorPosition{1, 25}));
}

TEST_F(PaintFileTest, EightyCharacterLinesLeaveAnUntouchedRowBetween) {
  for (int row = 1; row <= 5; ++row) {
    console.MoveCursor(1, row);
    console.WriteText("old");
  }
  console.MoveCursor(1, 1);
  const std::string a(80, 'a'), b = "@X02" + std::string(80, 'b');
  WriteFile("art", a + "\r\n" + b + "\r\nc");  // the last line has no line end
  PaintFile(console, "art");
  // A line only writes the cells it reaches.
  ExpectSeen(Expected({a, "old", std::string(80, 'b'), "old", "cld"},
                      {"", "", std::string(80, 'g'), "", ""}));
  EXPECT_EQ(machine.video.Cursor(), (CursorPosition{1, 6}));
}

TEST_F(PaintFileTest, EmptyFilePaintsNothingAndLeavesTheCursor) {
  WriteFile("art", "");
  console.MoveCursor(4, 7);
  PaintFile(console, "art");
  EXPECT_EQ(machine.video.Cursor(), (CursorPosition{4, 7}));
  ExpectSeen(Expected({}, {}));
}

TEST_F(PaintFileTest, MissingFileIsAFailureStop) {
  std::string report;
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  EXPECT_THROW(PaintFile(console, "nothing"), ProgramExit);
  EXPECT_TRUE(report.starts_with("Runtime error 002 at 0001:")) << report;
}

}  // namespace
}  // namespace kelmar
