// An issue made as a new magazine's staff would make it: art drawn by the
// outside tools themselves (caca-utils' img2txt from a picture, toilet,
// figlet, a hand-written .ans), imported, checked, packed and read in the
// real reader in a terminal. Paged with End, Home and PgDn, every row shows
// what a fresh draw of that page shows, with nothing left of an older one;
// and ansilove draws each piece of art as our picture of its import does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "magtool/ArtImport.h"
#include "magtool/SectionCells.h"
#include "magtool/SectionExport.h"
#include "magtool/SectionPicture.h"
#include "magtool/SourceText.h"
#include "platform/Cp437.h"
#include "platform/Dac.h"
#include "platform/Keyboard.h"
#include "platform/terminal/ShownFrame.h"
#include "screens/PageFile.h"
#include "tests/magtool/AnsiloveOracle.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using testing::PtySession;
using testing::ReadFile;
using testing::TempDirectory;
using testing::WriteFile;

const std::string kMagtool = KELMAR_MAGTOOL;
const std::string kReader = KELMAR_READER;

// A fade or a page takes well under a second; a sanitized build on a busy
// machine, some more.
constexpr Milliseconds kShown = 15000;

bool Have(const std::string& program) { return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0; }

struct ShellRun {
  int status = -1;
  std::string err;
};

// A shell command line in the current directory; its standard error kept.
ShellRun Shell(const std::string& command) {
  const int status = std::system((command + " 2>stderr.txt").c_str());
  ShellRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("stderr.txt")};
  fs::remove("stderr.txt");
  return run;
}

// A picture of 96x72 pixels: rings of colour over a dark ground, for
// img2txt to draw with its letters (the "@" among them) and colours.
std::string Picture() {
  std::string ppm = "P6\n96 72\n255\n";
  for (int y = 0; y < 72; ++y) {
    for (int x = 0; x < 96; ++x) {
      const int dx = x - 48, dy = (y - 36) * 4 / 3, ring = (dx * dx + dy * dy) / 64;
      ppm += static_cast<char>(ring % 3 == 0 ? 250 : 20 + x);
      ppm += static_cast<char>(ring % 3 == 1 ? 230 : 10 + y * 2);
      ppm += static_cast<char>(ring % 3 == 2 ? 240 : 60);
    }
  }
  return ppm;
}

// The news, as a person writes an .ans: the screen cleared first, a
// banner from toilet and one from figlet, then lines of text of every
// width, some in colour.
std::string News() {
  std::string news = "\x1B[2J\x1B[H";
  EXPECT_EQ(Shell("toilet --gay -E ansi -w 79 'Scene News' >banner.ans").status, 0);
  EXPECT_EQ(Shell("figlet -w 79 -f small 'issue 9' >small.txt").status, 0);
  news += ReadFile("banner.ans") + ReadFile("small.txt");
  const char* words[] = {"The", "party", "season", "came", "early", "this", "year,", "and", "the", "boards"};
  for (int line = 0; line < 40; ++line) {
    if (line % 7 == 3) news += "\x1B[1;33m";
    for (int word = 0; word < line % 11; ++word) news += std::string(words[(line + word) % 10]) + " ";
    news += "\x1B[0m\r\n";
  }
  return news;
}

// Where the two differ first, or "": the terminal's rows 1 to 24 against
// the cells, glyph and background, and foreground where it shows.
std::string PageDifference(const testing::VtermScreen& screen, const SectionCells& page) {
  const Dac dac;
  for (int row = 1; row <= kPageRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell want = page.At(column, row);
      const testing::VtermCell got = screen.At(row, column);
      const char32_t character = got.character == 0 ? U' ' : got.character;
      bool same = character == kCp437ToUnicode[want.glyph] &&
                  got.background == To8bit(dac.TextColour(BackgroundOf(want.attribute)));
      if (!IsBlankGlyph(want.glyph)) {
        same = same && got.foreground == To8bit(dac.TextColour(ForegroundOf(want.attribute)));
      }
      if (!same) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "row %d column %d shows U+%04X for glyph %02Xh", row, column,
                      static_cast<unsigned>(character), want.glyph);
        return shown;
      }
    }
  }
  return "";
}

// Waits until the terminal shows the page at `top` as a fresh draw of it
// shows it (the pager's first page, from that line): a clear, then the 24
// lines drawn.
void ExpectPage(PtySession& session, const std::vector<std::string>& lines, PagerLineCount top,
                const std::string& what) {
  const std::vector<std::string> from(lines.begin() + std::max<PagerLineCount>(top, 0), lines.end());
  const SectionCells page = FirstPageCells(from);
  session.WaitUntil([&] { return PageDifference(session.Screen(), page).empty(); }, kShown);
  EXPECT_EQ(PageDifference(session.Screen(), page), "") << what << ", top " << top;
}

// Pages through the open article with End, Home, PgDn and End again.
void PageThrough(PtySession& session, const std::vector<std::string>& lines, const std::string& marker) {
  const auto count = static_cast<PagerLineCount>(lines.size());
  ASSERT_GT(count, kPageRows) << marker << " is a page or shorter, and never moves";
  ExpectPage(session, lines, 0, marker + " opened");
  const struct {
    const char* keys;
    std::uint8_t scan;
    const char* name;
  } moves[] = {{"\x1B[F", scan::kEnd, "End"},
               {"\x1B[H", scan::kHome, "Home"},
               {"\x1B[6~", scan::kPageDown, "PgDn"},
               {"\x1B[F", scan::kEnd, "End again"}};
  PagerLineCount top = 0;
  for (const auto& move : moves) {
    session.Send(move.keys);
    top = MovePage(move.scan, top, count).top;
    ExpectPage(session, lines, top, marker + " after " + move.name);
  }
}

TEST(Authoring, AnIssueMadeWithTheArtToolsReadsAsItsArtMeant) {
  for (const char* tool : {"img2txt", "toilet", "figlet", "ansilove"}) {
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  TempDirectory dir;
  fs::create_directories("art");
  fs::create_directories("issue/sections");
  WriteFile("art/picture.ppm", Picture());
  ASSERT_EQ(Shell("img2txt -W 40 -H 30 -f ansi art/picture.ppm >art/picture.ans").status, 0);
  ASSERT_EQ(Shell("toilet --gay -E ansi -w 79 KELMAR >art/Cover.ans && figlet -w 79 'issue #9' >>art/Cover.ans").status,
            0);
  ASSERT_EQ(Shell("figlet -w 79 -f banner kelmar >art/Matrix.ans").status, 0);
  ASSERT_EQ(Shell("figlet -w 79 'bye' >art/Goodbye.ans").status, 0);
  WriteFile("art/news.ans", News());

  // Each piece imported, its entry for the manifest as import suggests it.
  std::string manifest = "text \"KELMAR issue #9\"\n";
  const struct {
    const char* name;
    bool screen;
  } pieces[] = {{"Cover", true}, {"Matrix", true}, {"news", false}, {"picture", false}, {"Goodbye", true}};
  for (const auto& piece : pieces) {
    const ShellRun run = Shell(kMagtool + " import " + (piece.screen ? "--screen " : "") + "--manifest issue/sections.list art/" +
                          piece.name + ".ans -o issue/sections/" + piece.name + ".txt");
    ASSERT_EQ(run.status, 0) << piece.name << ": " << run.err;
    const std::string entry = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
    EXPECT_EQ(entry, "=" + std::string(piece.name) + "= sections/" + piece.name + ".txt\n") << run.err;
    if (std::string(piece.name) == "picture") {
      EXPECT_NE(run.err.find("the cell after an \"@\" takes its colours"), std::string::npos) << run.err;
    }
    manifest += entry;
    if (std::string(piece.name) == "Matrix") manifest += "=Contents= sections/contents.txt\n";
  }
  std::string contents;
  for (int entry = 1; entry <= 12; ++entry) {
    contents += entry == 1 ? "QUIT|\n" : entry == 6 ? "The Picture|=picture=\n" : "Scene News|=news=\n";
  }
  WriteFile("issue/sections/contents.txt", contents);
  WriteFile("issue/sections.list", manifest);

  // The check has nothing to say, and pack nothing to add.
  ShellRun run = Shell(kMagtool + " check issue/sections.list");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  run = Shell(kMagtool + " pack issue/sections.list issue9.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string magazine = ReadFile("issue9.dat");

  // Read in the reader: the cover, the menu, each article paged through.
  {
    testing::PtyOptions options;
    options.rows = 25;
    options.columns = 80;
    options.environment = {"COLORTERM=truecolor", "XDG_RUNTIME_DIR=" + dir.Path().string()};
    PtySession session({kReader, "--mute", "issue9.dat"}, options);
    ExpectPage(session, *SectionLines(magazine, "=Cover="), 0, "the cover");
    session.Send("\r");
    ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("Scene News"); }, kShown));
    session.Send("\r");  // the fifth entry, where the highlight starts
    PageThrough(session, *SectionLines(magazine, "=news="), "=news=");
    session.Send("q");
    ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("The Picture"); }, kShown));
    session.Send("\x1B[B\r");
    PageThrough(session, *SectionLines(magazine, "=picture="), "=picture=");
    session.Send("q");
    ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("The Picture"); }, kShown));
    session.Send("q");
    ExpectPage(session, *SectionLines(magazine, "=Goodbye="), 0, "the goodbye screen");
    session.Send("\r");
    const testing::PtyExit exit = session.WaitForExit(kShown);
    EXPECT_TRUE(exit.exited && exit.status == 0) << exit.status;
  }

  // ansilove draws each piece as our picture of what was imported shows
  // it. Only the cell after an "@" may differ, which the colour codes give
  // the "@"'s colours: the renderer shows the two as a pair.
  for (const auto& piece : pieces) {
    const std::string source = "issue/sections/" + std::string(piece.name) + ".txt";
    const SectionCells cells = WithoutBlankRowsBelow(TallSectionCells(DecodeSourceLines(ReadFile(source), source)));
    const auto after_at = [&](int column, int row) {
      for (int c = 1; c < column; ++c) {
        if (cells.At(c, row).glyph == '@' && ++c == column) return true;
      }
      return false;
    };
    const testing::Picture theirs = testing::Ansilove("art/" + std::string(piece.name) + ".ans");
    EXPECT_EQ(testing::Disagreement(cells, testing::DecodePng(CellsToPng(cells, false)), theirs, after_at), "")
        << piece.name;
  }
}

// A file that is no magazine reads as the reader always read it, a note
// on every screen, and says so in one line at the end.
TEST(Authoring, AFileWithNoneOfAMagazinesSectionsSaysSoAtTheEnd) {
  TempDirectory dir;
  WriteFile("junk.dat", "these are\r\nnot the sections\r\nof a magazine\r\n");
  testing::PtyOptions options;
  options.rows = 25;
  options.columns = 80;
  options.environment = {"COLORTERM=truecolor", "XDG_RUNTIME_DIR=" + dir.Path().string()};
  PtySession session({kReader, "--mute", "junk.dat"}, options);
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("=Cover= is missing from junk.dat."); }, kShown));
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("QUIT"); }, kShown));
  session.Send("q");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("=Goodbye= is missing from junk.dat."); }, kShown));
  session.Send("\r");
  const testing::PtyExit exit = session.WaitForExit(kShown);
  session.Drain();
  EXPECT_TRUE(exit.exited && exit.status == 0) << exit.status;
  const std::string note =
      "kelmar: junk.dat holds none of a magazine's sections: no =Cover=, =Matrix=, =Goodbye= nor any article looked "
      "for\r\n";
  EXPECT_TRUE(session.Output().ends_with(note)) << session.Output().substr(session.Output().size() - 200);
}

}  // namespace
}  // namespace kelmar
