/*
 * Collects palette answers by entry and builds the sequences that undo a palette change.
 */
#include "platform/terminal/PaletteQuery.h"

namespace kelmar {

void PaletteQuery::Take(const PaletteAnswer& answer) {
  // An answer without an index takes the entry after the last one stored: after entry 3 it goes to
  // 4.
  const int index = answer.index >= 0 ? answer.index : next_in_order_;
  if (index > 15) return;  // an entry we did not ask for
  next_in_order_ = index + 1;
  // A repeated answer replaces the colour but counts once, so Complete needs 16 different entries.
  if (!entries_[index]) ++answered_;
  entries_[index] = answer.colour;
}

std::string PaletteQuery::RestoreSequences() const {
  std::string out;
  for (int i = 0; i < 16; ++i) {
    const std::optional<AnsweredColour>& entry = entries_[i];
    if (entry && entry->Repeatable()) {
      AppendColourSet(out, i, entry->Text());
    } else {
      AppendColourReset(out, i);
    }
  }
  return out;
}

std::string LinuxConsoleRestore(const std::optional<TerminalPalette>& kernel_palette) {
  if (!kernel_palette) return "\x1b]R";
  std::string out;
  AppendPaletteSet(out, PaletteDialect::kLinuxConsole, *kernel_palette, 0xFFFF);
  return out;
}

}  // namespace kelmar
