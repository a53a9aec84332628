#include "platform/terminal/ScreenPlacement.h"

#include "platform/VideoMemory.h"

namespace kelmar {

std::optional<ScreenOrigin> PlaceScreen(TerminalSize size) {
  if (size.rows < kLeastRows || size.columns < kScreenColumns) return std::nullopt;
  const int column = (size.columns - kScreenColumns) / 2 + 1;
  if (size.rows < kScreenRows) return ScreenOrigin{1, column, size.rows};
  return ScreenOrigin{(size.rows - kScreenRows) / 2 + 1, column, kScreenRows};
}

std::string TooSmallMessage(TerminalSize size) {
  // Default colours, cleared, cursor hidden; the text wraps by itself in
  // a narrow terminal.
  return "\x1b[0m\x1b[2J\x1b[H\x1b[?25l"
         "Please make the terminal at least 80x24; it is " +
         std::to_string(size.columns) + "x" + std::to_string(size.rows) + " now.";
}

}  // namespace kelmar
