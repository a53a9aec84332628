#include "platform/terminal/ScreenPlacement.h"

#include "platform/VideoMemory.h"

namespace kelmar {

std::optional<ScreenOrigin> PlaceScreen(TerminalSize size) {
  if (size.rows < kScreenRows || size.columns < kScreenColumns) return std::nullopt;
  return ScreenOrigin{(size.rows - kScreenRows) / 2 + 1, (size.columns - kScreenColumns) / 2 + 1};
}

std::string TooSmallMessage(TerminalSize size) {
  // Default colours, cleared, cursor hidden; the text wraps by itself in
  // a narrow terminal.
  return "\x1b[0m\x1b[2J\x1b[H\x1b[?25l"
         "Please make the terminal at least 80x25; it is " +
         std::to_string(size.columns) + "x" + std::to_string(size.rows) + " now.";
}

}  // namespace kelmar
