#pragma once
// The byte forms that set, reset and ask for the terminal's 16 indexed
// colours: xterm's OSC 4 and OSC 104, which most terminals (and tmux per
// pane) follow, and the Linux console's own "ESC ] P" and "ESC ] R".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Dac.h"

namespace kelmar {

enum class PaletteDialect {
  kOsc4,          // ESC ] 4 ; n ; rgb:rr/gg/bb BEL, ESC ] 104 ; n BEL
  kLinuxConsole,  // ESC ] P n rrggbb, ESC ] R
};

using TerminalPalette = std::array<Rgb888, 16>;

// Appends what sets the entries whose bit is set in changed (bit n for
// entry n) to their colours in palette: one OSC 4 with every pair, or one
// "ESC ] P" per entry. Nothing if changed is 0.
void AppendPaletteSet(std::string& out, PaletteDialect dialect, const TerminalPalette& palette,
                      std::uint16_t changed);

// Asks for entries 0-15, one OSC 4 query each (tmux answers one query a
// sequence).
std::string PaletteQueries();

// A colour as a terminal answers it: "rgb:" with 1-4 hex digits a
// component. digits is 0 where the answer had another form (a name, a
// "#" form, components of different lengths): it cannot be repeated exactly.
struct AnsweredColour {
  std::array<std::uint16_t, 3> value{};  // as given, digits hex digits each
  int digits = 0;
  friend bool operator==(const AnsweredColour&, const AnsweredColour&) = default;
};

// The text after "4;" of an OSC 4 answer: "n;colour" or, from tmux, just
// "colour". index is -1 where the answer lacks it; nothing if the text is
// no colour answer at all.
struct PaletteAnswer {
  int index = -1;
  AnsweredColour colour;
};
std::optional<PaletteAnswer> ParsePaletteAnswer(std::string_view text);

// Appends the answered colour as OSC 4 gives it, "rgb:" and its digits.
void AppendAnsweredColour(std::string& out, const AnsweredColour& colour);

}  // namespace kelmar
