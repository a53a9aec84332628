#include "platform/terminal/ColourChoice.h"

namespace kelmar {

std::optional<ColourRequest> ParseColourRequest(std::string_view text) {
  if (text == "palette") return ColourRequest::kPalette;
  if (text == "truecolor") return ColourRequest::kTrueColour;
  if (text == "256") return ColourRequest::k256;
  return std::nullopt;
}

ColourChoice ChooseColours(ColourRequest request, const TerminalTraits& traits) {
  const bool linux_console = traits.term == "linux" && traits.virtual_console;
  ColourChoice choice;
  choice.dialect = linux_console ? PaletteDialect::kLinuxConsole : PaletteDialect::kOsc4;
  switch (request) {
    case ColourRequest::kTrueColour:
      choice.mode = ColourMode::kTrueColour;
      return choice;
    case ColourRequest::k256:
      choice.mode = ColourMode::kPalette256;
      return choice;
    case ColourRequest::kPalette:
      choice.mode = ColourMode::kTerminalPalette;
      // The answers, where they come, are what goes back at the end.
      choice.ask_palette = traits.term != "linux";
      return choice;
    case ColourRequest::kChoose:
      break;
  }
  if (linux_console) {
    // It answers no query, but every virtual console has the palette.
    choice.mode = ColourMode::kTerminalPalette;
    return choice;
  }
  choice.mode = ChooseColourMode(traits.colorterm, traits.terminfo_rgb);
  // The Linux console (here over a network) would print an OSC 4 query as
  // text: it knows only "ESC ] P" and "ESC ] R" there.
  choice.ask_palette = traits.term != "linux";
  return choice;
}

}  // namespace kelmar
