/*
 * Turns contents lines into a menu table, or stops at the first problem found. Each line is judged
 * before the number of lines, so a malformed line is reported ahead of a wrong count; a missing
 * quit entry comes last.
 */
#include "shell/MagazineContents.h"

namespace kelmar {

namespace {

ContentsProblem Problem(int line, std::size_t column, std::string message) {
  return {line, static_cast<int>(column), std::move(message)};
}

bool IsMarker(std::string_view text) {
  return text.size() >= 2 && text.front() == '=' && text.back() == '=';
}

}  // namespace

std::string CentredTitle(std::string_view title) {
  // The title must not exceed kTitleWidth, or this unsigned subtraction wraps; ParseContents
  // checks that first. "QUIT" leaves 21 blanks: 11 left, 10 right.
  const std::size_t room = kTitleWidth - title.size();
  return std::string((room + 1) / 2, ' ') + std::string(title) + std::string(room / 2, ' ');
}

std::variant<MenuTable, ContentsProblem> ParseContents(const std::vector<Line>& lines) {
  MenuTable table;
  int quit_line = 0;
  // The table has twelve entries, so further lines are left to the count check below.
  for (std::size_t i = 0; i < lines.size() && i < kMenuEntries; ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view text = lines[i].View();
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) {
      return Problem(number, text.size() + 1, "no '|' between the title and the marker");
    }
    const std::string_view title = text.substr(0, bar);
    const std::string_view marker = text.substr(bar + 1);
    if (title.size() > kTitleWidth) {
      return Problem(number, kTitleWidth + 1, "the title is longer than 25 characters");
    }
    if (marker.empty()) {
      if (quit_line != 0) {
        return Problem(number, bar + 2, "a second entry without a marker (line " + std::to_string(quit_line) +
                                            " already quits)");
      }
      quit_line = number;
    } else if (!IsMarker(marker) || marker.find('|') != std::string_view::npos) {
      // bar counts from 0, so bar + 2 is the marker's first column: 7 for "Intro|x".
      return Problem(number, bar + 2, "the marker must begin and end with '=', as in =intro8=");
    }
    table[i] = {CentredTitle(title), std::string(marker)};
  }
  if (lines.size() != kMenuEntries) {
    const int line = lines.size() < kMenuEntries ? static_cast<int>(lines.size()) + 1 : kMenuEntries + 1;
    return Problem(line, 1, "the contents has " + std::to_string(lines.size()) +
                                " lines; the menu needs exactly 12");
  }
  if (quit_line == 0) return Problem(1, 1, "no entry quits: one line must have an empty marker, as in QUIT|");
  return table;
}

}  // namespace kelmar
