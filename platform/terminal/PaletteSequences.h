#pragma once
// The byte forms that set, reset and ask for the terminal's 16 indexed
// colours: xterm's OSC 4 and OSC 104, which most terminals (and tmux per
// pane) follow, the same ended by ST for CTerm, and the Linux console's
// own "ESC ] P" and "ESC ] R".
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
  // ESC ] 4 ; n ; rgb:rr/gg/bb ESC \, ESC ] 104 ; n ESC \: CTerm (SyncTERM)
  // reads a string only up to ST and takes no BEL in one.
  kCterm,
  kNone,  // the palette is never set: the terminal keeps its own 16 colours
};

using TerminalPalette = std::array<Rgb888, 16>;

// Appends what sets the entries whose bit is set in changed (bit n for
// entry n) to their colours in palette: one sequence per entry in every
// dialect. Nothing if changed is 0, or in kNone.
void AppendPaletteSet(std::string& out, PaletteDialect dialect, const TerminalPalette& palette,
                      std::uint16_t changed);

// OSC 4 that sets entry index to a colour given as the terminal reads it
// ("rgb:12/34/56", or an answer's own text), and OSC 104 that resets it;
// ended by BEL, or by ST in kCterm.
void AppendColourSet(std::string& out, int index, std::string_view colour,
                     PaletteDialect dialect = PaletteDialect::kOsc4);
void AppendColourReset(std::string& out, int index, PaletteDialect dialect = PaletteDialect::kOsc4);

// Asks for entries 0-15, one OSC 4 query each (tmux answers one query a
// sequence).
std::string PaletteQueries();

// A colour as a terminal answers it. Read: "rgb:" with 1-4 hex digits a
// channel, each channel with its own count ("rgb:f/ff/fff"), scaled to 16
// bits as XParseColor scales them. Its text is kept as it came, so that
// it can be given back in the same form and so exactly. Other forms (a
// name, a "#" form) are answers too, but are not repeated: no text.
struct AnsweredColour {
  static constexpr std::size_t kLongestText = 18;  // "rgb:hhhh/hhhh/hhhh"
  std::array<std::uint16_t, 3> value{};            // 0-0xFFFF
  std::array<char, kLongestText> text{};
  std::uint8_t length = 0;

  std::string_view Text() const { return {text.data(), length}; }
  bool Repeatable() const { return length > 0; }
  friend bool operator==(const AnsweredColour&, const AnsweredColour&) = default;
};

// The colour of an answer in the "rgb:" form; nothing for any other text.
std::optional<AnsweredColour> ParseAnsweredColour(std::string_view text);

// The text after "4;" of an OSC 4 answer: "n;colour" or, from tmux, just
// "colour". index is -1 where the answer lacks it; nothing if the text is
// no colour answer at all.
struct PaletteAnswer {
  int index = -1;
  AnsweredColour colour;
};
std::optional<PaletteAnswer> ParsePaletteAnswer(std::string_view text);

}  // namespace kelmar
