#pragma once
// How colours reach the terminal: exact 24-bit RGB where the terminal
// promises it, else the nearest entry of the 256-colour palette; or, in
// palette mode, the text colour's own index of the terminal's 16 colours,
// which are set to the DAC's.
#include <cstdint>
#include <string_view>

#include "platform/Dac.h"

namespace kelmar {

enum class ColourMode { kTrueColour, kPalette256, kTerminalPalette };

// COLORTERM "truecolor" or "24bit", or the terminfo flag RGB, promise
// 24-bit colour; anything else gets the 256-colour palette.
ColourMode ChooseColourMode(std::string_view colorterm, bool terminfo_rgb);

// A colour as the terminal is told it: 0xRRGGBB in true colour, the
// palette index in 256 colours, the text colour 0-15 in palette mode.
using TerminalColour = std::uint32_t;

// For true colour and 256 colours (palette mode draws the text colour).
TerminalColour ToTerminalColour(Rgb888 colour, ColourMode mode);

// The nearest colour of the xterm 256-colour palette among entries
// 16-255 (the 6x6x6 cube and the grey ramp, whose values every terminal
// shares; 0-15 follow the user's theme).
std::uint8_t Nearest256(Rgb888 colour);

// The RGB of a palette entry 16-255.
Rgb888 Palette256(std::uint8_t index);

}  // namespace kelmar
