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

MenuState Menu;

namespace {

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

std::string Copy(const std::string& title) { return title.substr(0, kTitleCapacity); }

void CopyBack(MenuState& menu) {
  for (int k = 0; k < kMenuEntries; ++k) menu.TitleCopy[k] = Copy(menu.ShownTitles[k]);
}

void RotateDown(MenuState& menu) {
  if (++menu.Selection == 13) menu.Selection = 1;
  menu.ShownTitles[11] = Copy(menu.TitleCopy[0]);
  for (int k = 1; k < kMenuEntries; ++k) menu.ShownTitles[k - 1] = Copy(menu.TitleCopy[k]);
  CopyBack(menu);
}

void RotateUp(MenuState& menu) {
  if (--menu.Selection == 0) menu.Selection = 12;
  menu.ShownTitles[0] = Copy(menu.TitleCopy[11]);
  for (int k = 1; k < kMenuEntries; ++k) menu.ShownTitles[k] = Copy(menu.TitleCopy[k - 1]);
  CopyBack(menu);
}

}  // namespace

void InitMenu(MenuState& menu) {
  menu.Selection = kStartSelection;
  for (int k = 0; k < kMenuEntries; ++k) menu.TitleCopy[k] = std::string(ArticleTable[k].title);
  for (int k = 0; k < kMenuEntries; ++k) menu.ShownTitles[k] = std::string(ArticleTable[k].title);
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
    if (menu.Selection == kQuitPosition) return {Kind::kQuit, {}};
    return {Kind::kOpenArticle, ArticleTable[menu.Selection - 1].marker};
  }
  return {Kind::kIgnored, {}};
}

void DrawMenu(Console& console, const MenuState& menu) {
  // The background is black when drawing starts: the painter and the last
  // drawing both leave it so. Only the highlight changes it.
  for (int i = 0; i < kVisibleEntries; ++i) {
    const MenuRow& place = kMenuRows[i];
    console.MoveCursor(place.column, place.row);
    if (place.row == kHighlightRow) console.SetBackground(kHighlightBackground);
    console.SetForeground(place.foreground);
    console.WriteText(menu.ShownTitles[i]);
    if (place.row == kHighlightRow) console.SetBackground(0);
  }
}

bool MenuInvariantHolds(const MenuState& menu) {
  if (menu.Selection < 1 || menu.Selection > kMenuEntries) return false;
  for (int k = 1; k <= kMenuEntries; ++k) {
    int position = (((menu.Selection + k - 6) % 12) + 12) % 12 + 1;
    if (menu.ShownTitles[k - 1] != ArticleTable[position - 1].title) return false;
    if (menu.TitleCopy[k - 1] != menu.ShownTitles[k - 1]) return false;
  }
  return true;
}

}  // namespace kelmar
