#pragma once
// What one magazine line does that its author may not mean: colour codes the
// reader reads otherwise, bytes that act instead of showing, text too wide
// for the screen or too long for the reader's line.
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

enum class Severity { kWarning, kError };

struct LineFault {
  int column;  // from 1: the byte where the fault starts
  Severity severity;
  std::string message;
};

// How the line is shown: in the pager (an article, the cover, the goodbye
// screen) a line starts on a row of its own; painted (the menu's
// background) a line of 80 visible characters leaves the next row blank.
enum class LineUse { kPaged, kPainted };

// The characters of a line that are not part of a colour code, walked as
// the colour-code renderer walks them.
std::string VisibleText(std::string_view line);

// The bytes of a text that act instead of showing when the console writes
// them (07h rings, 08h moves back, 0Ah moves down), each an error at its
// column. Section lines and the menu's titles are written alike.
std::vector<LineFault> FindActingBytes(std::string_view text);

// Every fault of the line, in column order. `line` is the line as it stands
// in the magazine, before the reader cuts it at 255 characters.
std::vector<LineFault> FindLineFaults(std::string_view line, LineUse use);

}  // namespace kelmar
