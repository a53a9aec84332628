#pragma once
// Where the 80x25 screen goes in a terminal of any size: centred in one
// that is large enough, cell for cell (no stretching); a terminal that is
// too small gets a request to make it larger instead.
#include <optional>
#include <string>

namespace kelmar {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Terminal position (1-based) of the screen's top-left cell.
struct ScreenOrigin {
  int row = 1;
  int column = 1;
  friend bool operator==(const ScreenOrigin&, const ScreenOrigin&) = default;
};

// The centred place of the screen, or nothing if it does not fit.
std::optional<ScreenOrigin> PlaceScreen(TerminalSize size);

// The bytes that clear a too small terminal and ask for a larger one.
std::string TooSmallMessage(TerminalSize size);

}  // namespace kelmar
