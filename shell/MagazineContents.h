#pragma once
// A magazine's own contents: the optional section "=Contents=", twelve
// lines "Title|=marker=" in menu order, one of them with an empty marker
// ("QUIT|"), the entry that quits. Titles of up to 25 characters are
// centred as the built-in ones are. Without the section the menu shows the
// built-in contents.
#include <string>
#include <variant>
#include <vector>

#include "files/Line.h"
#include "shell/ArticleMenu.h"

namespace kelmar {

// Where a contents section goes wrong: its line (1 for the first line after
// the marker) and column (1-based), and what is wrong there.
struct ContentsProblem {
  int line;
  int column;
  std::string message;
};

std::variant<MenuTable, ContentsProblem> ParseContents(const std::vector<Line>& lines);

// A title padded to the width of the menu's field, the odd space on the left.
std::string CentredTitle(std::string_view title);

}  // namespace kelmar
