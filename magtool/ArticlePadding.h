#pragma once
// Article lines padded to the width that the pager shows without wrapping.
// The pager draws each line over what its row showed before and clears
// nothing first, so a line that ends short leaves the end of an older line
// standing after it once the page moves. A line padded with blanks to
// column 79 writes its whole row, as the art meant it; column 80 is left
// to the screen, because a line that fills it moves the cursor off its row
// (and on the page's last row scrolls the page). The blanks are light grey
// on black, the colours every line starts in and every picture of a
// section (the exports, ansilove's) clears its rows to.
#include <string>
#include <string_view>

namespace kelmar {

// The column a padded line reaches.
inline constexpr int kPaddedWidth = 79;

// Whether the section is an article, whose lines the pager moves over the
// rows: every section but the contents and the art screens (=Cover=,
// =Matrix=, =Goodbye=), which are drawn once on a cleared screen.
bool IsArticle(std::string_view marker);

struct PaddedLine {
  std::string text;
  // Whether the line reaches kPaddedWidth (or further) now; not where the
  // 255 bytes that the reader keeps of a line leave too little room, or
  // where the line ends in a colour code cut off, which a blank after it
  // would complete into another.
  bool reaches = true;
};

// The line (code page 437 bytes, colour codes as the reader reads them)
// with blanks after its text up to kPaddedWidth: first a colour code back
// to light grey on black where the line ends in other colours, and, after a
// lone "@" at the end, a blank that the "@" then shows with. A line that
// reaches the width already is given back as it is.
PaddedLine PadArticleLine(std::string_view line);

}  // namespace kelmar
