/*
 * Holds the menu as a ring of titles that turns under a fixed highlight. A rotation changes
 * selection and both title arrays together, so the fifth title shown is the one selection stands
 * for. InitMenu has to run first, as it fills all of these; HandleMenuKey then changes the state
 * and returns what the caller is to do, and DrawMenu only reads it. The table itself is not
 * rotated: markers are looked up in it through selection.
 */
#include "shell/ArticleMenu.h"

namespace kelmar {

const std::array<ArticleEntry, kMenuEntries> ArticleTable = {{
    {"   Talvane: Perceptions  ", "=tv-retro="},
    {"   Scene Website Reviews ", "=tv-www="},
    {"      Talvane: Cinder    ", "=tv-cndr="},
    {"           QUIT          ", ""},
    {"      Issue #8 Intro     ", "=intro8="},
    {" Ed's Choice: Gravelight ", "=tv-edch="},
    {"  Rapid Static Interview ", "=x_rpst="},
    {" Talvane: Ansi on the WWW", "=tv-net="},
    {"   Cyan Moth Interview   ", "=qa-cmint="},
    {"     May VGA Reviews     ", "=hirev="},
    {"  May/June Ansi Reviews  ", "=ansirev="},
    {"  Vex Orn: The New Scene ", "=vo-scene="},
}};

namespace {

// Tied to the layout: InitMenu leaves the titles unrotated, so shown_titles[4], drawn on row 16,
// is position 5.
constexpr int kStartSelection = 5;
constexpr std::size_t kTitleCapacity = 26;
constexpr std::uint8_t kEscape = 0x1B, kEnter = 0x0D;

// Where each visible entry is drawn and in which colours.
struct MenuRow {
  int row, column, foreground;
};
constexpr MenuRow kMenuRows[kVisibleEntries] = {
    {12, 52, 2}, {13, 52, 10}, {14, 52, 15}, {15, 52, 15}, {16, 52, 0},
    {17, 52, 15}, {18, 52, 15}, {19, 52, 10}, {20, 51, 2},
};
constexpr int kHighlightRow = 16;
constexpr int kHighlightBackground = 2;

// A title of 25 characters passes whole; one longer than 26 would be cut and no longer match the
// table in MenuInvariantHolds.
std::string Copy(const std::string& title) { return title.substr(0, kTitleCapacity); }

// Every rotation goes through a copy of the titles and back, as the reader
// always did it; kept on purpose, the copy is what a rotation reads from.
void CopyBack(MenuState& menu) {
  for (int k = 0; k < kMenuEntries; ++k) menu.title_copy[k] = Copy(menu.shown_titles[k]);
}

void RotateDown(MenuState& menu) {
  if (++menu.selection == 13) menu.selection = 1;
  menu.shown_titles[11] = Copy(menu.title_copy[0]);
  for (int k = 1; k < kMenuEntries; ++k) menu.shown_titles[k - 1] = Copy(menu.title_copy[k]);
  CopyBack(menu);
}

void RotateUp(MenuState& menu) {
  if (--menu.selection == 0) menu.selection = 12;
  menu.shown_titles[0] = Copy(menu.title_copy[11]);
  // Reading from title_copy matters here: shifting shown_titles in place in this ascending order
  // would spread entry 0 over the whole list.
  for (int k = 1; k < kMenuEntries; ++k) menu.shown_titles[k] = Copy(menu.title_copy[k - 1]);
  CopyBack(menu);
}

}  // namespace

MenuTable BuiltInMenuTable() {
  MenuTable table;
  for (int k = 0; k < kMenuEntries; ++k) {
    table[k] = {std::string(ArticleTable[k].title), std::string(ArticleTable[k].marker)};
  }
  return table;
}

void InitMenu(MenuState& menu, const MenuTable& table) {
  menu.table = table;
  menu.selection = kStartSelection;
  // The first rotation reads title_copy, so it must be filled along with shown_titles.
  for (int k = 0; k < kMenuEntries; ++k) menu.title_copy[k] = table[k].title;
  for (int k = 0; k < kMenuEntries; ++k) menu.shown_titles[k] = table[k].title;
}

MenuAction HandleMenuKey(MenuState& menu, std::uint8_t key) {
  using Kind = MenuAction::Kind;
  if (key == 'P') {
    RotateDown(menu);
    return {Kind::kMoved, {}};
  }
  if (key == 'H') {
    RotateUp(menu);
    return {Kind::kMoved, {}};
  }
  if (key == 'q' || key == 'Q') return {Kind::kQuit, {}};
  if (key == kEscape) return {Kind::kQuit, {}};
  if (key == kEnter) {
    const MenuEntry& entry = menu.table[menu.selection - 1];
    if (entry.marker.empty()) return {Kind::kQuit, {}};
    // The marker is a view into menu.table, so it is valid only while that entry stays unchanged.
    return {Kind::kOpenArticle, entry.marker};
  }
  return {Kind::kIgnored, {}};
}

std::optional<int> MenuMovesToRow(int row) {
  for (const MenuRow& place : kMenuRows) {
    // Row 19 gives 3 and row 12 gives -4.
    if (place.row == row) return row - kHighlightRow;
  }
  return std::nullopt;
}

void DrawMenu(Console& console, const MenuState& menu) {
  // The background is black when drawing starts: the painter and the last
  // drawing both leave it so. Only the highlight changes it.
  for (int i = 0; i < kVisibleEntries; ++i) {
    const MenuRow& place = kMenuRows[i];
    console.MoveCursor(place.column, place.row);
    if (place.row == kHighlightRow) console.SetBackground(kHighlightBackground);
    console.SetForeground(place.foreground);
    console.WriteText(menu.shown_titles[i]);
    if (place.row == kHighlightRow) console.SetBackground(0);
  }
}

bool MenuInvariantHolds(const MenuState& menu) {
  if (menu.selection < 1 || menu.selection > kMenuEntries) return false;
  for (int k = 1; k <= kMenuEntries; ++k) {
    // The remainder can be negative, hence the added 12. With selection 1 and k = 1, -4 becomes 8
    // and the position is 9; k = 5 gives position 1, the highlight.
    int position = (((menu.selection + k - 6) % 12) + 12) % 12 + 1;
    if (menu.shown_titles[k - 1] != menu.table[position - 1].title) return false;
    if (menu.title_copy[k - 1] != menu.shown_titles[k - 1]) return false;
  }
  return true;
}

}  // namespace kelmar
