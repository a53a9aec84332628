#pragma once
// The user's 16 indexed colours as the terminal answered the queries for
// them, and what puts them back at the end. Answers are matched to the
// queries in the order asked where they lack the index (tmux leaves it
// out); answers for other entries, repeated ones and broken ones are
// taken as they come, never waited for.
#include <array>
#include <optional>
#include <string>

#include "platform/terminal/PaletteSequences.h"

namespace kelmar {

class PaletteQuery {
 public:
  void Take(const PaletteAnswer& answer);

  // All 16 entries answered: the terminal has a palette that can be set.
  bool Complete() const { return answered_ == 16; }
  int Answered() const { return answered_; }
  const std::optional<AnsweredColour>& Entry(int index) const { return entries_[index]; }

  // What gives the terminal its palette back after we set it, entry by
  // entry: OSC 4 with the answer's own text where it can be repeated,
  // else OSC 104 for the entry.
  std::string RestoreSequences() const;

 private:
  std::array<std::optional<AnsweredColour>, 16> entries_{};
  int answered_ = 0;
  int next_in_order_ = 0;
};

// What gives the Linux console its palette back: the kernel's palette as
// read at the start (ESC ] P for each entry), or the console's defaults
// (ESC ] R) where it could not be read.
std::string LinuxConsoleRestore(const std::optional<TerminalPalette>& kernel_palette);

}  // namespace kelmar
