#pragma once
// What the emulated screen looks like right now, in the terminal's terms:
// every cell's glyph with the colours the DAC gives its attribute, and the
// cursor where the VGA would show it (vga/VgaCursor.h).
#include <array>
#include <cstdint>

#include "platform/Dac.h"
#include "platform/VideoMemory.h"
#include "platform/terminal/PaletteSequences.h"
#include "platform/terminal/TerminalColour.h"
#include "vga/TextScreen.h"

namespace kelmar {

struct ShownCell {
  std::uint8_t glyph = ' ';
  TerminalColour foreground = 0;
  TerminalColour background = 0;
};

// Glyphs of the VGA font that light no pixel (00h, space, FFh): their cell
// shows only the background, whatever the foreground.
constexpr bool IsBlankGlyph(std::uint8_t glyph) {
  return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF;
}

// Whether two cells look the same on screen.
constexpr bool LooksSame(const ShownCell& a, const ShownCell& b) {
  return a.glyph == b.glyph && a.background == b.background &&
         (a.foreground == b.foreground || IsBlankGlyph(a.glyph));
}

struct ShownFrame {
  std::array<ShownCell, kScreenCells> cells{};
  CursorPosition cursor{};
  bool cursor_visible = false;
  // The 16 text colours as the DAC shows them: what palette mode sets the
  // terminal's indexed colours to.
  TerminalPalette palette{};
};

ShownFrame ComposeFrame(const VideoMemory& video, const Dac& dac, ColourMode mode);
// The same for a screen as presented, with the colours its DAC gave it.
ShownFrame ComposeFrame(const TextScreen& screen, ColourMode mode);

}  // namespace kelmar
