#include "screens/RenderLine.h"

#include <optional>

namespace kelmar {

namespace {

std::optional<int> BackgroundDigit(char c) {
  if (c >= '0' && c <= '7') return c - '0';
  return std::nullopt;
}

std::optional<int> ForegroundDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

void RenderLine(Console& console, std::string_view line) {
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = line[i];
    if (c != '@') {
      console.WriteChar(static_cast<std::uint8_t>(c));
      ++i;
    } else if (i + 1 >= n) {
      console.WriteChar('@');  // a lone "@" at the end is text
      ++i;
    } else if (line[i + 1] == 'X') {
      if (i + 2 < n) {
        if (auto background = BackgroundDigit(line[i + 2])) console.SetBackground(*background);
      }
      if (i + 3 < n) {
        if (auto foreground = ForegroundDigit(line[i + 3])) console.SetForeground(*foreground);
      }
      i += 4;
    } else {
      console.WriteChar('@');
      console.WriteChar(static_cast<std::uint8_t>(line[i + 1]));
      i += 2;
    }
  }
  console.SetForeground(7);
  console.SetBackground(0);
  console.WriteNewLine();
}

}  // namespace kelmar
