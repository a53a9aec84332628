/*
 * Checks how the lines of a contents section become the menu's table. CentredTitle pads a title to
 * 25 cells, and ParseContents returns either a MenuTable or a ContentsProblem that gives the line
 * and column of the fault. Good supplies twelve valid lines, and the tests change a copy of them
 * to reach one rule at a time.
 */
#include "shell/MagazineContents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmar {
namespace {

std::vector<Line> Lines(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

// A well-made contents: eleven articles and QUIT in the fourth place.
std::vector<std::string> Good() {
  return {"Editorial|=ed=", "News|=news=", "Reviews: May and June Art|=rev=", "QUIT|", "Intro|=intro9=",
          "Art|=art=",      "Music|=music=", "Code|=code=", "Letters|=letters=", "Tools|=tools=",
          "Groups|=groups=", "Outro|=outro="};
}

TEST(MagazineContents, TitlesAreCentredAsTheBuiltInOnes) {
  // Each built-in title is its words centred in 25 cells, the odd space on
  // the left, except where the reader's own table was laid out by hand.
  EXPECT_EQ(CentredTitle("Talvane: Perceptions"), std::string(ArticleTable[0].title));
  // QUIT leaves 21 spaces to share out: 11 go before it and 10 after.
  EXPECT_EQ(CentredTitle("QUIT"), std::string(ArticleTable[3].title));
  EXPECT_EQ(CentredTitle("Issue #8 Intro"), std::string(ArticleTable[4].title));
  EXPECT_EQ(CentredTitle("Talvane: Ansi on the WWW"), std::string(ArticleTable[7].title));
  EXPECT_EQ(CentredTitle(""), std::string(25, ' '));
  EXPECT_EQ(CentredTitle(std::string(25, 'x')), std::string(25, 'x'));
}

TEST(MagazineContents, AWellMadeSectionGivesTheTable) {
  std::vector<std::string> good = Good();
  // This title has exactly 25 characters, the longest accepted; 26 are a fault in the next test.
  good[2] = "Twenty-five characters ok|=x=";
  const auto parsed = ParseContents(Lines(good));
  // The message is evaluated only when the assertion fails, so std::get does not throw on a good
  // table.
  ASSERT_TRUE(std::holds_alternative<MenuTable>(parsed)) << std::get<ContentsProblem>(parsed).message;
  const MenuTable& table = std::get<MenuTable>(parsed);
  EXPECT_EQ(table[0], (MenuEntry{"        Editorial        ", "=ed="}));
  EXPECT_EQ(table[2].title, "Twenty-five characters ok");
  EXPECT_EQ(table[3], (MenuEntry{"           QUIT          ", ""}));
  EXPECT_EQ(table[11].marker, "=outro=");
}

TEST(MagazineContents, EachFaultIsFoundWhereItIs) {
  const struct {
    const char* name;
    int index;  // the line changed (0-based); -1 drops the last, 12 adds one
    std::string text;
    // Both count from 1. A missing bar is reported just past the end of the text, column 15 for 14
    // characters, and a title too long at its first surplus character, 26. Faults inside a marker
    // point to the marker's first character. With eleven lines the place is the absent twelfth
    // line.
    int line, column;
  } cases[] = {
      {"no bar", 0, "Editorial =ed=", 1, 15},
      {"title of 26 characters", 1, std::string(26, 't') + "|=news=", 2, 26},
      {"marker without its =", 4, "Intro|intro9", 5, 7},
      {"marker open at its end", 5, "Art|=art", 6, 5},
      {"a bar inside the marker", 7, "Code|=co|de=", 8, 6},
      {"a second QUIT", 6, "Music|", 7, 7},
      {"no QUIT", 3, "Quit|=quit=", 1, 1},
      {"eleven lines", -1, "", 12, 1},
      {"thirteen lines", 12, "More|=more=", 13, 1},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so it holds a single fault.
    std::vector<std::string> lines = Good();
    if (c.index == -1) {
      lines.pop_back();
    } else if (c.index == 12) {
      lines.push_back(c.text);
    } else {
      lines[c.index] = c.text;
    }
    const auto parsed = ParseContents(Lines(lines));
    // This has to be an ASSERT, because the std::get below would throw if a table had been
    // returned.
    ASSERT_TRUE(std::holds_alternative<ContentsProblem>(parsed)) << c.name;
    const ContentsProblem& problem = std::get<ContentsProblem>(parsed);
    EXPECT_EQ(problem.line, c.line) << c.name << ": " << problem.message;
    EXPECT_EQ(problem.column, c.column) << c.name << ": " << problem.message;
    EXPECT_FALSE(problem.message.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kelmar
