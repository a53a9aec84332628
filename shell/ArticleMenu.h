#pragma once
// The article menu: twelve entries, nine of them visible on rows 12 to 20,
// the highlighted one always on row 16. Down and Up rotate the list through
// the highlight, wrapping around in both directions.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screens/Console.h"

namespace kelmar {

constexpr int kMenuEntries = 12;
constexpr int kVisibleEntries = 9;
constexpr int kQuitPosition = 4;

struct ArticleEntry {
  std::string_view title;   // 25 characters, spaces included
  std::string_view marker;  // empty for QUIT
};

// The reader's own contents. Positions 1 to 12 are entries 0 to 11.
extern const std::array<ArticleEntry, kMenuEntries> ArticleTable;

// The entries a menu shows: the built-in ones, or a magazine's own.
constexpr std::size_t kTitleWidth = 25;
struct MenuEntry {
  std::string title;   // kTitleWidth characters, spaces included
  std::string marker;  // empty: the entry that quits
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};
using MenuTable = std::array<MenuEntry, kMenuEntries>;
MenuTable BuiltInMenuTable();

struct MenuState {
  int selection = 0;                                   // position 1..12 of the highlight
  std::array<std::string, kMenuEntries> shown_titles;  // in the order shown; 1..9 visible
  std::array<std::string, kMenuEntries> title_copy;    // equal to shown_titles between keys
  MenuTable table;                                     // what the positions stand for
};

struct MenuAction {
  enum class Kind { kIgnored, kMoved, kOpenArticle, kQuit } kind = Kind::kIgnored;
  std::string_view marker;  // the section to open, for kOpenArticle
};

// The highlight on position 5, the titles in the table's order.
void InitMenu(MenuState& menu, const MenuTable& table = BuiltInMenuTable());
// Judges one character as GetKey returns it: capital P (also the scan code
// of Down) rotates down, capital H (Up) rotates up, q and Q (PgDn, Alt+F10)
// and Esc quit, Enter opens the highlighted article or quits on the entry
// without a marker (QUIT).
MenuAction HandleMenuKey(MenuState& menu, std::uint8_t key);
// The moves that bring the entry drawn on a screen row to the highlight:
// so many Downs when positive, Ups when negative, 0 on the highlight's own
// row; nothing on a row that shows no entry.
std::optional<int> MenuMovesToRow(int row);
// Draws the nine visible entries at their places in their colours.
void DrawMenu(Console& console, const MenuState& menu);

// Whether shown_titles entry k holds the title of position
// ((selection + k - 6) mod 12) + 1 for every k, and title_copy equals it.
bool MenuInvariantHolds(const MenuState& menu);

}  // namespace kelmar
