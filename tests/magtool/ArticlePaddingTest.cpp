// Articles in the pager: which lines leave old text behind when the page
// moves, and the padding that stops them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "magtool/ArticlePadding.h"
#include "magtool/PagerGhosts.h"
#include "magtool/SourcePadding.h"
#include "magtool/SourceError.h"

namespace kelmar {
namespace {

std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

// Indices and columns of the lines found, "3@6 20@1".
std::string Ghosts(const std::vector<std::string>& lines) {
  std::string out;
  for (const GhostLine& ghost : FindGhostLines(Views(lines))) {
    if (!out.empty()) out += ' ';
    out += std::to_string(ghost.index);
    out += '@';
    out += std::to_string(ghost.column);
  }
  return out;
}

// `count` empty lines with some set.
std::vector<std::string> Article(std::size_t count, std::vector<std::pair<std::size_t, std::string>> set) {
  std::vector<std::string> lines(count);
  for (auto& [index, text] : set) lines[index] = text;
  return lines;
}

TEST(PagerGhosts, FindsTheLinesThatEndBeforeALineThatSharesTheirRow) {
  const std::string wide(79, 'x');
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string ghosts;
  } rows[] = {
      // 24 lines never move.
      {"a page", Article(24, {{0, wide}}), ""},
      // 25 lines: each shares its row with its neighbours alone.
      {"a page and a line", Article(25, {{0, "x"}}), "1@1"},
      {"its end", Article(25, {{24, "abc"}}), "23@1"},
      // 30 lines: six apart at most.
      {"six apart", Article(30, {{0, "x"}, {6, ""}, {7, ""}}), "1@1 2@1 3@1 4@1 5@1 6@1"},
      {"shorter than a line near it", Article(30, {{3, "short"}, {5, wide}}), "0@1 1@1 2@1 3@6 4@1 6@1 7@1 8@1 9@1 10@1 11@1"},
      // Blanks on black show what a cleared row shows, in any foreground;
      // on another background they show.
      {"blanks on black", Article(25, {{0, "@X0F     \xFF"}}), ""},
      {"a blank on blue", Article(25, {{0, "   @X1F "}}), "1@4"},
      // A line of 80 writes the last column, which padded lines leave.
      {"column 80", [&] {
         std::vector<std::string> lines(25, wide);
         lines[0] = std::string(80, 'x');
         return lines;
       }(),
       "1@80"},
  };
  for (const auto& row : rows) EXPECT_EQ(Ghosts(row.lines), row.ghosts) << row.what;
}

std::string Codes(const std::string& code, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += code;
  return out;
}

TEST(ArticlePadding, PadsToColumn79InTheColoursOfAClearedRow) {
  const std::string k255(255, 'x');
  const struct {
    std::string line;
    std::string padded;
    bool reaches;
  } rows[] = {
      {"", std::string(79, ' '), true},
      {"text", "text" + std::string(75, ' '), true},
      {"@X1Ftext", "@X1Ftext@X07" + std::string(75, ' '), true},
      {"@X0Ftext", "@X0Ftext@X07" + std::string(75, ' '), true},
      {"@X1Ftext@X07", "@X1Ftext@X07" + std::string(75, ' '), true},
      {std::string(79, 'x'), std::string(79, 'x'), true},
      {std::string(80, 'x'), std::string(80, 'x'), true},
      // A lone "@" pairs with the first blank, which it shows with.
      {"@X1Fa@", "@X1Fa@ @X07" + std::string(76, ' '), true},
      {"a@b", "a@b" + std::string(76, ' '), true},
      // A cut-off code would read the first blank as its colour.
      {"text@X1", "text@X1", false},
      {"text@X", "text@X", false},
      // The reader keeps 255 bytes: the padding stops there, the code
      // goes whole or not at all.
      {Codes("@X07", 60) + "x", Codes("@X07", 60) + "x" + std::string(14, ' '), false},
      {Codes("@X1F", 60) + "x", Codes("@X1F", 60) + "x@X07" + std::string(10, ' '), false},
      {Codes("@X1F", 62) + "x", Codes("@X1F", 62) + "x@X07  ", false},
      {Codes("@X1F", 63) + "x", Codes("@X1F", 63) + "x", false},
      {Codes("@X1F", 63) + "@", Codes("@X1F", 63) + "@ ", false},
      {k255, k255, true},
      {"@X1F" + k255, "@X1F" + k255, true},
      {Codes("@X1F", 64) + "x", Codes("@X1F", 64) + "x", false},
  };
  for (const auto& row : rows) {
    const PaddedLine padded = PadArticleLine(row.line);
    EXPECT_EQ(padded.text, row.padded) << row.line;
    EXPECT_EQ(padded.reaches, row.reaches) << row.line;
    EXPECT_LE(padded.text.size(), std::max<std::size_t>(row.line.size(), 255)) << row.line;
  }
  // Padded, lines of every width and colour leave nothing behind.
  std::vector<std::string> lines;
  for (int width = 0; width <= 79; ++width) {
    lines.push_back(PadArticleLine("@X" + std::to_string(width % 8) + "E" + std::string(width, '#')).text);
  }
  EXPECT_EQ(Ghosts(lines), "");
}

TEST(SourcePadding, PadsEachLineOfASourceAndChangesNothingElse) {
  const std::string source = "\u2588\u2588 block\n@X1Fblue\n" + std::string(79, '-') + "\nno end";
  const PaddedSource padded = PadSource(source, "a.txt");
  EXPECT_EQ(padded.text, "\u2588\u2588 block" + std::string(71, ' ') + "\n@X1Fblue@X07" + std::string(75, ' ') +
                             "\n" + std::string(79, '-') + "\nno end" + std::string(73, ' '));
  EXPECT_EQ(padded.padded, 3);
  EXPECT_TRUE(padded.short_of.Empty());
  EXPECT_EQ(PadSource(padded.text, "a.txt").text, padded.text);
  EXPECT_EQ(PadSource("ok\ncut@X1\n", "a.txt").short_of.Text("line", "lines"), "1 line: 2");
  try {
    PadSource("ok\n\xFF\n", "a.txt");
    ADD_FAILURE() << "padded what is no source";
  } catch (const SourceError& error) {
    EXPECT_STREQ(error.what(), "a.txt:2:1: malformed UTF-8");
  }
}

}  // namespace
}  // namespace kelmar
