/*
 * Cuts a text into lines and peels each one from the left, blanks, "#", "include", blanks,
 * dropping the line as soon as a piece is missing.
 */
#include "tests/floors/IncludeLines.h"

#include <cstddef>

namespace kelmar::testing {
namespace {

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return text.substr(i);
}

// Shortens the caller's view on a match and leaves it untouched otherwise.
bool Consume(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

std::vector<IncludeLine> IncludeLines(std::string_view text) {
  std::vector<IncludeLine> includes;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline the rest is the last line, and the emptied text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before any line is dropped, so numbers stay those of the file.
    ++number;

    line = SkipBlanks(line);
    if (!Consume(line, "#")) continue;
    line = SkipBlanks(line);
    if (!Consume(line, "include")) continue;
    line = SkipBlanks(line);
    if (line.empty() || (line[0] != '"' && line[0] != '<')) continue;
    const bool angled = line[0] == '<';
    const std::size_t close = line.find(angled ? '>' : '"', 1);
    if (close == std::string_view::npos) continue;
    // For "a.h" in quotes, close is 4 and the three characters from index 1 are taken.
    includes.push_back({number, std::string(line.substr(1, close - 1)), angled});
  }
  return includes;
}

}  // namespace kelmar::testing
