#include "screens/PaintFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HeadlessFrontEnd.h"
#include "platform/ProgramEnd.h"
#include "tests/support/ScreenText.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::RowTrimmed;
using testing::TempDirectory;
using testing::WriteFile;

class PaintFileTest : public ::testing::Test {
 protected:
  TempDirectory dir;
  VirtualClock clock;
  HeadlessFrontEnd front{clock};
  Machine machine{front};
  Console console{machine};

  // The screen as a person sees it once painting is done, rows trimmed.
  std::vector<std::string> Seen() {
    machine.Present();
    std::vector<std::string> rows;
    for (int row = 1; row <= kScreenRows; ++row) rows.push_back(RowTrimmed(front.Frames().back().cells, row));
    return rows;
  }
};

TEST_F(PaintFileTest, TwentyFiveLinesScrollTheFirstAway) {
  std::string file;
  for (int i = 1; i <= 25; ++i) file += "@X1Eline " + std::to_string(i) + "\r\n";
  WriteFile("art", file);
  PaintFile(console, "art");
  std::vector<std::string> expected;
  for (int i = 2; i <= 25; ++i) expected.push_back("line " + std::to_string(i));
  expected.push_back("");
  EXPECT_EQ(Seen(), expected);
  EXPECT_EQ(machine.video.At(1, 24).attribute, MakeAttribute(14, 1));
  EXPECT_EQ(machine.video.At(1, 25).attribute, MakeAttribute(7, 0));  // the new line's blank row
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
  std::vector<std::string> expected = {a, "old", std::string(80, 'b'), "old", "cld"};  // a line only writes the cells it reaches
  expected.resize(25);
  EXPECT_EQ(Seen(), expected);
  EXPECT_EQ(machine.video.Cursor(), (CursorPosition{1, 6}));
}

TEST_F(PaintFileTest, EmptyFilePaintsNothingAndLeavesTheCursor) {
  WriteFile("art", "");
  console.MoveCursor(4, 7);
  PaintFile(console, "art");
  EXPECT_EQ(machine.video.Cursor(), (CursorPosition{4, 7}));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowTrimmed(machine.video, row), "");
}

TEST_F(PaintFileTest, MissingFileIsAFailureStop) {
  std::string report;
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  EXPECT_THROW(PaintFile(console, "nothing"), ProgramExit);
  EXPECT_TRUE(report.starts_with("Runtime error 002 at 0001:")) << report;
}

}  // namespace
}  // namespace kelmar
