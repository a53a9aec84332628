/*
 * Checks the table of entries, the nine rows drawn from it and the way keys change the menu. Drawn
 * paints a MenuState on a fresh headless machine and reads text and colours back; ExpectRows
 * compares them with ArticleTable and then checks the menu's invariant. Keys go through
 * HandleMenuKey, which updates the state and returns the action to take. A MenuState is passed to
 * InitMenu before it is drawn or given a key.
 */
#include "shell/ArticleMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/Keyboard.h"

namespace kelmar {
namespace {

TEST(ArticleMenu, TheTwelveEntriesWithTheirSpacesAndMarkers) {
  // Each title with the spaces around its words counted, so that a space
  // moved from one end to the other shows.
  const struct {
    const char* words;
    std::size_t before, after;
    const char* marker;
  } expected[kMenuEntries] = {
      {"Talvane: Perceptions", 3, 2, "=tv-retro="},  {"Scene Website Reviews", 3, 1, "=tv-www="},
      {"Talvane: Cinder", 6, 4, "=tv-cndr="},        {"QUIT", 11, 10, ""},
      {"Issue #8 Intro", 6, 5, "=intro8="},          {"Ed's Choice: Gravelight", 1, 1, "=tv-edch="},
      {"Rapid Static Interview", 2, 1, "=x_rpst="},  {"Talvane: Ansi on the WWW", 1, 0, "=tv-net="},
      {"Cyan Moth Interview", 3, 3, "=qa-cmint="},   {"May VGA Reviews", 5, 5, "=hirev="},
      {"May/June Ansi Reviews", 2, 2, "=ansirev="},  {"Vex Orn: The New Scene", 2, 1, "=vo-scene="},
  };
  for (int k = 0; k < kMenuEntries; ++k) {
    // For QUIT this gives 11 + 4 + 10 = 25 cells. The size check below tests the expected data
    // itself, so a miscounted space shows up apart from a wrong table.
    const std::string title =
        std::string(expected[k].before, ' ') + expected[k].words + std::string(expected[k].after, ' ');
    EXPECT_EQ(title.size(), 25u) << title;
    EXPECT_EQ(ArticleTable[k].title, title) << "position " << k + 1;
    EXPECT_EQ(ArticleTable[k].marker, expected[k].marker) << "position " << k + 1;
  }
  // Positions count from 1, so this is the entry at index 3, the one without a marker.
  EXPECT_EQ(kQuitPosition, 4);
}

// Rows 12 to 20 as drawn: the text of columns 51..77 and each title's colours.
struct DrawnRow {
  std::string text;
  int foreground, background;
};

// Gives back nine rows, row 12 first. The background passed in is in force when DrawMenu starts,
// which lets a caller see which rows take it over. Whatever it was, the console must be left on
// background 0.
std::vector<DrawnRow> Drawn(const MenuState& menu, int background_before = 0) {
  VirtualClock clock;
  HeadlessFrontEnd front(clock);
  Machine machine(front);
  Console console(machine);
  console.SetBackground(background_before);
  DrawMenu(console, menu);
  EXPECT_EQ(console.Background(), 0);
  std::vector<DrawnRow> rows;
  for (int row = 12; row <= 20; ++row) {
    std::string text;
    for (int column = 51; column <= 77; ++column) text += static_cast<char>(machine.video.At(column, row).glyph);
    // Row 20 starts one column further left than the others: its title fills columns 51 to 75, the
    // others 52 to 76. The colours are read at the title's first cell, which is coloured even when
    // it holds a space.
    const int first = row == 20 ? 51 : 52;
    std::uint8_t attribute = machine.video.At(first, row).attribute;
    rows.push_back({text, ForegroundOf(attribute), BackgroundOf(attribute)});
    // Nothing outside the title's 25 cells is touched.
    EXPECT_EQ(machine.video.At(first - 1, row).attribute, 0x07) << row;
    // The cell after the title is column 76 on row 20 and 77 on the other rows, still inside the
    // text read above.
    EXPECT_EQ(machine.video.At(first + 25, row).glyph, ' ') << row;
  }
  return rows;
}

// The positions (1..12) expected on rows 12 to 20.
void ExpectRows(const MenuState& menu, std::vector<int> positions, const char* name) {
  // One colour for each row from 12 to 20. The 0 in the middle belongs to the highlight on row 16,
  // the row expected on background 2.
  const int foreground[9] = {2, 10, 15, 15, 0, 15, 15, 10, 2};
  auto rows = Drawn(menu);
  for (int i = 0; i < 9; ++i) {
    std::string title(ArticleTable[positions[i] - 1].title);
    // Both forms fill the 27 columns read by Drawn; row 20 has its two blanks at the end because
    // its title starts at column 51.
    std::string expected = i == 8 ? title + "  " : " " + title + " ";
    EXPECT_EQ(rows[i].text, expected) << name << " row " << 12 + i;
    EXPECT_EQ(rows[i].foreground, foreground[i]) << name << " row " << 12 + i;
    EXPECT_EQ(rows[i].background, i == 4 ? 2 : 0) << name << " row " << 12 + i;
  }
  EXPECT_TRUE(MenuInvariantHolds(menu)) << name;
}

TEST(ArticleMenu, TheBackgroundIsSetBackOnlyAfterTheHighlight) {
  // The rows above the highlight keep whatever background was in force.
  MenuState menu;
  InitMenu(menu);
  const auto rows = Drawn(menu, 1);
  // With background 1 in force beforehand, rows 12 to 15 come out on 1, row 16 on 2 and rows 17 to
  // 20 on 0.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(rows[i].background, i < 4 ? 1 : i == 4 ? 2 : 0) << "row " << 12 + i;
}

TEST(ArticleMenu, RotationsThroughTheHighlight) {
  MenuState menu;
  InitMenu(menu);
  // The selection is the position shown on row 16, with four entries above and four below, wrapped
  // within 1 to 12. Selection 5 therefore shows 1 to 9, and selection 1 shows 9 to 12 and then 1
  // to 5.
  EXPECT_EQ(menu.selection, 5);
  ExpectRows(menu, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "after InitMenu");

  // HandleMenuKey gets a bare byte: 'P' is 80 and 'H' is 72, the PC scan codes for Down and Up.
  EXPECT_EQ(HandleMenuKey(menu, 'P').kind, MenuAction::Kind::kMoved);
  EXPECT_EQ(menu.selection, 6);
  ExpectRows(menu, {2, 3, 4, 5, 6, 7, 8, 9, 10}, "one Down");

  for (int i = 0; i < 6; ++i) HandleMenuKey(menu, 'P');
  EXPECT_EQ(menu.selection, 12);
  HandleMenuKey(menu, 'P');
  EXPECT_EQ(menu.selection, 1);
  ExpectRows(menu, {9, 10, 11, 12, 1, 2, 3, 4, 5}, "Down from 12");
  HandleMenuKey(menu, 'H');
  EXPECT_EQ(menu.selection, 12);
  ExpectRows(menu, {8, 9, 10, 11, 12, 1, 2, 3, 4}, "Up from 1");

  MenuState twelve_downs, twelve_ups;
  InitMenu(twelve_downs);
  InitMenu(twelve_ups);
  // Twelve steps either way lead back to the start. The invariant is checked after each step, so
  // that a bad wrap is caught even if a later step would hide it.
  for (int i = 0; i < 12; ++i) {
    HandleMenuKey(twelve_downs, 'P');
    HandleMenuKey(twelve_ups, 'H');
    EXPECT_TRUE(MenuInvariantHolds(twelve_downs));
    EXPECT_TRUE(MenuInvariantHolds(twelve_ups));
  }
  ExpectRows(twelve_downs, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "twelve Downs");
  ExpectRows(twelve_ups, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "twelve Ups");
}

TEST(ArticleMenu, KeysAndTheirActions) {
  using Kind = MenuAction::Kind;
  // The small letters p and h are ignored although their capitals move the highlight, while q
  // quits in both cases.
  const struct {
    std::uint8_t key;
    Kind kind;
  } cases[] = {
      {'p', Kind::kIgnored}, {'h', Kind::kIgnored},   {0, Kind::kIgnored},
      {scan::kLeft, Kind::kIgnored}, {scan::kRight, Kind::kIgnored}, {scan::kHome, Kind::kIgnored},
      {scan::kEnd, Kind::kIgnored},  {scan::kPageUp, Kind::kIgnored}, {' ', Kind::kIgnored},
      {'q', Kind::kQuit},    {'Q', Kind::kQuit},      {scan::kPageDown, Kind::kQuit},
      {scan::kAltF10, Kind::kQuit}, {27, Kind::kQuit},
      {scan::kDown, Kind::kMoved},  {scan::kUp, Kind::kMoved},
  };
  for (const auto& c : cases) {
    MenuState menu;
    InitMenu(menu);
    EXPECT_EQ(HandleMenuKey(menu, c.key).kind, c.kind) << int(c.key);
    // An ignored or quitting key must leave the selection at its starting value.
    if (c.kind != Kind::kMoved) {
      EXPECT_EQ(menu.selection, 5) << int(c.key);
    }
  }
}

TEST(ArticleMenu, EnterOpensTheHighlightedArticleOrQuitsOnQuit) {
  MenuState menu;
  InitMenu(menu);
  MenuAction open = HandleMenuKey(menu, 13);
  EXPECT_EQ(open.kind, MenuAction::Kind::kOpenArticle);
  EXPECT_EQ(open.marker, "=intro8=");
  EXPECT_EQ(menu.selection, 5);
  EXPECT_TRUE(MenuInvariantHolds(menu));
  // Up moves from 5 to 4, the QUIT entry, where Enter must answer kQuit and not open an article
  // with an empty marker.
  HandleMenuKey(menu, 'H');
  EXPECT_EQ(HandleMenuKey(menu, 13).kind, MenuAction::Kind::kQuit);
  // The five steps from 4 are 3, 2, 1, 12 and 11, so they also cross the wrap.
  for (int i = 0; i < 5; ++i) HandleMenuKey(menu, 'H');  // to position 11
  EXPECT_EQ(HandleMenuKey(menu, 13).marker, "=ansirev=");
}

}  // namespace
}  // namespace kelmar
