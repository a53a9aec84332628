#pragma once
// Which of the colour modes the front end starts in, and whether it asks
// the terminal for its palette. Palette mode (the 16 indexed colours set
// to the DAC's) is taken only where the terminal proves it can: all 16
// answers to the palette queries, or a Linux virtual console, whose
// palette is set with its own sequences. The person may force a mode.
#include <optional>
#include <string_view>

#include "platform/terminal/PaletteSequences.h"
#include "platform/terminal/TerminalColour.h"

namespace kelmar {

enum class ColourRequest { kChoose, kPalette, kTrueColour, k256 };

// "palette", "truecolor" or "256" (--colours, KELMAR_COLOURS); nothing for
// anything else.
std::optional<ColourRequest> ParseColourRequest(std::string_view text);

struct TerminalTraits {
  std::string_view term;        // $TERM
  std::string_view colorterm;   // $COLORTERM
  bool terminfo_rgb = false;    // the terminfo entry's RGB flag
  bool virtual_console = false; // VT_GETSTATE answers
};

struct ColourChoice {
  ColourMode mode = ColourMode::kTrueColour;  // from the first frame on
  PaletteDialect dialect = PaletteDialect::kOsc4;
  // Send the palette queries: their answers switch to palette mode (when
  // all 16 come and mode is not forced) and say what to put back.
  bool ask_palette = false;
};

ColourChoice ChooseColours(ColourRequest request, const TerminalTraits& traits);

}  // namespace kelmar
