#pragma once
// A section as the reader puts it into video memory: each line drawn by the
// reader's own console and colour-code renderer, as the pager draws it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/VideoMemory.h"

namespace kelmar {

// The body lines of the section that the marker opens, as the reader
// extracts it: after the first line equal to the marker, up to the first
// "=End=" after it (or the end of the text), each cut at 255 characters.
// Nothing when no line equals the marker.
std::optional<std::vector<std::string>> SectionLines(std::string_view magazine, std::string_view marker);

// The markers of the sections an author laid out, in file order, each once.
std::vector<std::string> SectionMarkers(std::string_view magazine);

// Whether a glyph lights no pixel of the VGA font (00h, the space, FFh), so
// that its cell shows its background alone.
constexpr bool ShowsOnlyBackground(std::uint8_t glyph) { return glyph == 0x00 || glyph == ' ' || glyph == 0xFF; }

// Rows of 80 cells, top to bottom.
struct SectionCells {
  std::vector<Cell> cells;  // rows * 80
  int rows = 0;
  Cell At(int column, int row) const {  // from 1
    return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
};

// The section shown from its top on a screen as tall as it is: line n
// drawn from column 1 of row n on a screen cleared in light grey on black,
// writing only the cells it reaches (a line that wraps runs into the rows
// below, and the next line writes over what it reaches of them). The first
// 24 rows are what the pager's first page shows, unless a line scrolls it.
SectionCells TallSectionCells(const std::vector<std::string>& lines);

// The pager's first page exactly: the screen cleared, rows 1 to 24 drawn
// from the first 24 lines, row 25 as that leaves it.
SectionCells FirstPageCells(const std::vector<std::string>& lines);

}  // namespace kelmar
