#include "screens/PageFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette/Fader.h"
#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/Keyboard.h"
#include "tests/support/ScreenText.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::RowTrimmed;
using testing::TempDirectory;
using testing::WriteFile;

// Lines of one width, so that no row keeps a remnant of a longer line.
std::string Numbered(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "line %05d", i);
  return text;
}

std::string NumberedFile(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += Numbered(i) + "\r\n";
  return text;
}

// Rows showing line from to line to.
std::vector<std::string> Lines(int from, int to) {
  std::vector<std::string> rows;
  for (int i = from; i <= to; ++i) rows.push_back(Numbered(i));
  return rows;
}

// Runs the pager over a file with a script of keys, ending with q.
struct PagerRun {
  TempDirectory dir;
  VirtualClock clock;
  HeadlessFrontEnd front{clock};
  Machine machine{front};
  Console console{machine};
  Fader fader{machine};

  explicit PagerRun(const std::string& file) {
    WriteFile("article", file);
  }
  PagerRun(const std::string& file, const std::vector<ScriptStep>& keys) : PagerRun(file) { Run(keys); }
  void Run(const std::vector<ScriptStep>& keys) {
    for (const ScriptStep& key : keys) front.Append(key);
    front.Append(Key('q'));
    PageFile(console, fader, "article");
  }
  // The step, with a mark put on row 1 as it is delivered: only a redraw
  // of the page takes the mark away again.
  ScriptStep Marked(ScriptStep step) {
    step.on_deliver = [this] { machine.video.At(1, 1).glyph = '#'; };
    return step;
  }
  // The 24 rows on screen when the pager waited for its last key.
  std::vector<std::string> RowsBeforeLastKey() const {
    const TextScreen* frame = front.FrameBeforeStep(front.Frames().empty() ? 0 : LastStep());
    std::vector<std::string> rows;
    for (int row = 1; row <= kPageRows; ++row) rows.push_back(RowTrimmed(frame->cells, row));
    return rows;
  }
  std::size_t LastStep() const {
    std::size_t i = 0;
    while (front.FrameBeforeStep(i + 1) != nullptr) ++i;
    return i;
  }
};

ScriptStep Down() { return ExtendedKey(scan::kDown); }
ScriptStep Up() { return ExtendedKey(scan::kUp); }
ScriptStep Left() { return ExtendedKey(scan::kLeft); }
ScriptStep PgDn() { return ExtendedKey(scan::kPageDown); }
ScriptStep PgUp() { return ExtendedKey(scan::kPageUp); }
ScriptStep End() { return ExtendedKey(scan::kEnd); }
ScriptStep Home() { return ExtendedKey(scan::kHome); }

struct MoveCase {
  const char* name;
  int lines;
  std::vector<ScriptStep> keys;
  std::vector<std::string> seen;
};

TEST(PageFile, WhatAPersonSeesAfterEachMove) {
  const std::vector<std::string> blank(kPageRows);
  const MoveCase cases[] = {
      {"100: first page", 100, {}, Lines(1, 24)},
      {"100: Down", 100, {Down()}, Lines(2, 25)},
      {"100: Right is Down", 100, {ExtendedKey(scan::kRight)}, Lines(2, 25)},
      {"100: Down, Up", 100, {Down(), Up()}, Lines(1, 24)},
      {"100: Up stops at line 1", 100, {Up(), Left()}, Lines(1, 24)},
      {"100: PgDn", 100, {PgDn()}, Lines(25, 48)},
      {"100: PgDn stops at the last page", 100, {PgDn(), PgDn(), PgDn(), PgDn()}, Lines(77, 100)},
      {"100: PgUp goes back to line 1", 100, {PgDn(), PgUp()}, Lines(1, 24)},
      {"100: PgUp from part of a page stops at line 1", 100, {PgDn(), Up(), PgUp()}, Lines(1, 24)},
      {"100: Up after PgUp stays at line 1", 100, {PgDn(), PgUp(), Up()}, Lines(1, 24)},
      {"100: End", 100, {End()}, Lines(77, 100)},
      {"100: Down at the end", 100, {End(), Down()}, Lines(77, 100)},
      {"100: Home shows line 1 again", 100, {End(), Home()}, Lines(1, 24)},
      {"25: Down moves once", 25, {Down(), Down()}, Lines(2, 25)},
      {"25: PgDn goes to the last page", 25, {PgDn()}, Lines(2, 25)},
      {"25: Up at the top", 25, {Up()}, Lines(1, 24)},
      {"25: PgUp on the first page stays", 25, {PgUp()}, Lines(1, 24)},
      {"25: End", 25, {End()}, Lines(2, 25)},
      {"25: Home after Down", 25, {Down(), Home()}, Lines(1, 24)},
      {"24: Down, PgDn, End, Home stay", 24, {Down(), PgDn(), End(), Home()}, Lines(1, 24)},
      {"24: PgUp shows every line once", 24, {PgUp()}, Lines(1, 24)},
      {"24: Up after PgUp", 24, {PgUp(), Up(), Left()}, Lines(1, 24)},
      {"23: End shows the file from line 1", 23, {End()}, Lines(1, 23)},
      {"23: Home then Down", 23, {Home(), Down()}, Lines(1, 23)},
      {"5: PgUp stays", 5, {PgUp()}, Lines(1, 5)},
      {"5: End, PgUp", 5, {End(), PgUp()}, Lines(1, 5)},
      {"5: End", 5, {End()}, Lines(1, 5)},
      {"5: Home, Down", 5, {Home(), Down()}, Lines(1, 5)},
      {"5: PgUp, Up", 5, {PgUp(), Up()}, Lines(1, 5)},
      {"0: nothing to see", 0, {Down(), End(), PgUp(), Home(), PgDn(), Up()}, blank},
  };
  for (const MoveCase& c : cases) {
    PagerRun run(NumberedFile(c.lines), c.keys);
    std::vector<std::string> seen = c.seen;
    seen.resize(kPageRows);
    EXPECT_EQ(run.RowsBeforeLastKey(), seen) << c.name;
  }
}

TEST(PageFile, EveryMovementKeyRedrawsEvenWhenThePageStays) {
  // Down at the end leaves the page where it is and still redraws it; an
  // unknown extended key draws nothing.
  PagerRun stays(NumberedFile(100));
  stays.Run({End(), stays.Marked(Down())});
  EXPECT_EQ(stays.RowsBeforeLastKey(), Lines(77, 100));

  PagerRun unknown(NumberedFile(100));
  unknown.Run({End(), unknown.Marked(ExtendedKey(scan::kF1))});
  EXPECT_EQ(unknown.RowsBeforeLastKey()[0], "#ine 00077");
}

TEST(PageFile, RowsAreNotClearedBeforeARedraw) {
  // A shorter line leaves the end of the longer one it overwrites.
  PagerRun run("short\r\n" + NumberedFile(30), {Down(), Up()});
  auto rows = run.RowsBeforeLastKey();
  EXPECT_EQ(rows[0], "short00001");
}

TEST(PageFile, MoveRulesOnTheTopOffset) {
  const struct {
    std::uint8_t key;
    PagerLineCount top, lines;
    bool refill;
    PagerLineCount result;
  } cases[] = {
      {scan::kDown, 0, 24, false, 0},   {scan::kDown, 0, 25, true, 1},    {scan::kDown, 1, 25, false, 1},
      {scan::kUp, -1, 23, true, 0},     {scan::kUp, 5, 100, true, 4},     {scan::kPageDown, 0, 30, true, 6},
      {scan::kPageDown, 6, 30, false, 6}, {scan::kPageUp, 24, 100, true, 0}, {scan::kPageUp, 60, 100, true, 36},
      {scan::kEnd, 0, 5, true, -19},    {scan::kHome, 0, 5, true, -19},   {scan::kHome, 0, 25, true, 0},
      {scan::kHome, 0, 26, true, 0},    {scan::kInsert, 3, 100, false, 3}, {scan::kEnd, 0, 0, true, -24},
      {scan::kHome, 0, 0, true, -24},   {scan::kEnd, 40, 100, true, 76},  {scan::kHome, 40, 100, true, 0},
      {scan::kHome, 0, 23, true, -1},  {scan::kHome, 0, 24, true, 0},   {scan::kPageUp, 25, 100, true, 1},
      {scan::kPageUp, 1, 100, true, 0}, {scan::kPageUp, -19, 5, true, 0}, {scan::kEnd, -19, 5, true, -19},  {scan::kPageDown, 0, 0, false, 0}, {scan::kUp, 0, 0, true, 0},
  };
  for (const auto& c : cases) {
    PagerMove move = MovePage(c.key, c.top, c.lines);
    EXPECT_EQ(move.refill, c.refill) << int(c.key) << " " << c.top << " " << c.lines;
    if (move.refill) {
      EXPECT_EQ(move.top, c.result) << int(c.key) << " " << c.top << " " << c.lines;
    }
  }
}

TEST(PageFile, KeysThatDoNothingAndKeysThatLeave) {
  // Plain P M H K I O G are no movement keys; an unknown extended key does
  // nothing; PgDn turns the page while a plain Q would leave.
  std::vector<ScriptStep> keys;
  for (char c : std::string("PMHKIOG")) keys.push_back(Key(static_cast<std::uint8_t>(c)));
  keys.push_back(ExtendedKey(scan::kF1));
  keys.push_back(ExtendedKey(scan::kPageDown));
  PagerRun run(NumberedFile(100), keys);
  EXPECT_EQ(run.RowsBeforeLastKey(), Lines(25, 48));
  EXPECT_TRUE(run.front.ScriptDone());

  for (std::uint8_t leave : {std::uint8_t{'Q'}, std::uint8_t{'q'}, std::uint8_t{27}, std::uint8_t{13}}) {
    TempDirectory dir;
    WriteFile("article", NumberedFile(3));
    VirtualClock clock;
    HeadlessFrontEnd front(clock, {Key(leave)});
    Machine machine(front);
    Console console(machine);
    Fader fader(machine);
    PageFile(console, fader, "article");
    EXPECT_TRUE(front.ScriptDone()) << int(leave);
  }
}

TEST(PageFile, FadesAroundThePager) {
  PagerRun run(NumberedFile(30));
  run.machine.video.At(1, 1).glyph = 'x';  // what the screen showed before
  run.Run({});
  const auto& frames = run.front.Frames();
  // 64 frames of the fade-out, the first page drawn while black, 64 of the
  // fade-in, the page waiting for its key, 64 of the fade-out on leaving.
  ASSERT_EQ(frames.size(), 64u + 64u + 1u + 64u);
  EXPECT_EQ(frames[63].colours[7], Rgb888{});
  EXPECT_EQ(RowTrimmed(frames[63].cells, 1), "x");  // the old screen fades out before the clear
  const TextScreen& first_fade_in = frames[64];
  EXPECT_EQ(first_fade_in.colours[7], Rgb888{});
  EXPECT_EQ(RowTrimmed(first_fade_in.cells, 1), Numbered(1));
  EXPECT_EQ(frames[127].colours[7], (Rgb888{170, 170, 170}));
  EXPECT_EQ(frames[127].time, 640 + 630);
  EXPECT_EQ(frames.back().colours[7], Rgb888{});
  EXPECT_EQ(RowTrimmed(frames.back().cells, 1), Numbered(1));  // the page fades out, then is cleared
  // On return: the screen cleared, black, the saved palette kept.
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(RowTrimmed(run.machine.video, row), "") << row;
  EXPECT_EQ(run.machine.video.Cursor(), (CursorPosition{1, 1}));
  EXPECT_EQ(run.machine.dac.TextColour(15), Rgb666{});
  EXPECT_EQ(run.fader.SavedPalette()[63], (PaletteEntry{63, 63, 63}));
  run.fader.FadeIn(0);
  EXPECT_EQ(run.machine.dac.TextColour(15), (Rgb666{Sixbit(63), Sixbit(63), Sixbit(63)}));
}

TEST(PageFile, LongArticleReadsToItsEnd) {
  PagerRun run(NumberedFile(40000), {End()});
  EXPECT_EQ(run.RowsBeforeLastKey(), Lines(39977, 40000));
  PagerRun down(NumberedFile(40000), {End(), Up(), Down()});
  EXPECT_EQ(down.RowsBeforeLastKey(), Lines(39977, 40000));
}

TEST(PageFile, LineOnRow24PastColumn80ScrollsTheScreen) {
  std::string file = NumberedFile(23) + std::string(100, 'w') + "\r\n";
  PagerRun run(file, {});
  auto rows = run.RowsBeforeLastKey();
  EXPECT_EQ(rows[0], Numbered(2));
  EXPECT_EQ(rows[22], std::string(80, 'w'));
  EXPECT_EQ(rows[23], std::string(20, 'w'));
}

}  // namespace
}  // namespace kelmar
