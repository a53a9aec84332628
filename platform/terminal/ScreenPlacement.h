#pragma once
// Where the 80x25 screen goes in a terminal of any size: centred in one
// that is large enough, cell for cell (no stretching). An 80x24 terminal,
// the size most terminal programs start with, shows rows 1 to 24: the
// pager never draws on row 25. A terminal that is smaller still gets a
// request to make it larger instead.
#include <optional>
#include <string>

namespace kelmar {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Terminal position (1-based) of the screen's top-left cell, and how many
// of the screen's rows are shown from the top.
struct ScreenOrigin {
  int row = 1;
  int column = 1;
  int shown_rows = 25;
  friend bool operator==(const ScreenOrigin&, const ScreenOrigin&) = default;
};

// The least size that shows the reader.
inline constexpr int kLeastRows = 24;

// The centred place of the screen, or nothing if it does not fit.
std::optional<ScreenOrigin> PlaceScreen(TerminalSize size);

// The bytes that clear a too small terminal and ask for a larger one.
std::string TooSmallMessage(TerminalSize size);

}  // namespace kelmar
