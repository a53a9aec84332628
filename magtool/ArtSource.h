#pragma once
// Cells written as a section source: a line of text and colour codes for
// each row, which the reader's renderer draws back into the same cells
// wherever the codes can say them.
//
// Two things they cannot say. The renderer shows an "@" and the character
// after it as a pair in one colour, and "@X" opens a colour code: so the
// cell after such an "@" takes the "@"'s colours, and an "X" there becomes
// "x", the nearest form (art drawn with "@", as img2txt draws, has many).
// The rows of an article are padded (ArticlePadding.h); the rows of an art
// screen are written as drawn. Rows that the check finds fault with are
// warned about with what fixes them: text in column 80, more than the 255
// bytes that the reader keeps of a line (for an article, with its
// padding, which a row that changes colour at every cell leaves no room
// for past some 43 columns).
#include <string>
#include <vector>

#include "magtool/ArtImport.h"
#include "magtool/SectionCells.h"

namespace kelmar {

// How the rows are shown: as an article in the pager, moving, or as one of
// the art screens (cover, the menu's background, goodbye), drawn once on a
// cleared screen.
enum class SourceUse { kArticle, kScreen };

struct ArtSource {
  std::string text;  // UTF-8 lines ended by LF
  // One for each kind of cell or row, with how many and the first few.
  std::vector<std::string> warnings;
};

ArtSource CellsToSource(const SectionCells& cells, SourceUse use);
// The same for imported art, a line for each of its rows.
ArtSource ArtToSource(const ImportedArt& art, SourceUse use);

}  // namespace kelmar
