#pragma once
// A section's cells written in the forms that other programs read: ANSI
// art, PCBoard colour codes, plain text, a web page, the raw text-mode
// cells; and back into a section source.
#include <stdexcept>
#include <string>
#include <vector>

#include "magtool/SectionCells.h"

namespace kelmar {

// A cell that the form cannot hold; row and column from 1.
class ExportProblem : public std::runtime_error {
 public:
  ExportProblem(int row, int column, const std::string& message)
      : std::runtime_error(message), row_(row), column_(column) {}
  int Row() const { return row_; }
  int Column() const { return column_; }

 private:
  int row_;
  int column_;
};

// Per cell its code page 437 byte and its attribute byte, 160 bytes a row.
std::string CellsToBin(const SectionCells& cells);

// Each row's glyphs in UTF-8 (00h as a space), trailing spaces trimmed, LF.
std::string CellsToUtf8(const SectionCells& cells);

// ANSI art: SGR colours (bold for the bright foregrounds), rows ended by
// CR LF unless they fill all 80 columns, and a SAUCE record of 80 columns,
// the row count (0 past 65535), 9-pixel letters, the legacy aspect and the font "IBM VGA".
// The glyph of 1Bh has no form here (it starts a sequence).
std::string CellsToAnsi(const SectionCells& cells, const std::string& title);

// The rows as lines of code page 437 bytes with "@X" colour codes, as the
// reader's renderer draws them back into the same cells, each line starting
// in light grey on black. ExportProblem where an "@" glyph stands before an
// "X" or before a change of colour: the renderer pairs "@" with the next
// character.
std::vector<std::string> CellsToCodedLines(const SectionCells& cells);

// PCBoard art: the coded lines, each opened by its code, CR LF after each
// row that does not fill all 80 columns.
std::string CellsToPcb(const SectionCells& cells);

// A standalone page: VGA colours, the text selectable, no script, in the
// VGA font that it carries (cut down to its glyphs), so that the cells
// touch as on the screen. FontProblem where the font cannot be read.
std::string CellsToHtml(const SectionCells& cells, const std::string& title);

// The cells without the blank rows at the bottom.
SectionCells WithoutBlankRowsBelow(SectionCells cells);

}  // namespace kelmar
