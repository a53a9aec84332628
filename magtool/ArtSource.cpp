/*
 * Writes rows of cells as coded text lines and gathers warnings for what those lines cannot show
 * as drawn. Both entry points feed one writer, row by row from the top, and then call its Finish
 * once, which moves the text out and leaves the writer spent. Within a row the order matters: the
 * "@" pairs are fitted in a copy of the cells, the copy becomes a coded line, an article's line is
 * padded, and only then is the text encoded for the source.
 */
#include "magtool/ArtSource.h"

#include <algorithm>

#include "files/ColourCodes.h"
#include "files/Line.h"
#include "magtool/ArticlePadding.h"
#include "magtool/PlaceList.h"
#include "magtool/SectionExport.h"
#include "magtool/SourceText.h"

namespace kelmar {

namespace {

constexpr Cell kBlank{};

// Whether a cell drawn in the attribute looks otherwise than the cell.
bool LooksOther(const Cell& cell, std::uint8_t attribute) {
  // A glyph that shows only its background hides its foreground, so a difference there is not
  // counted.
  return BackgroundOf(cell.attribute) != BackgroundOf(attribute) ||
         (!ShowsOnlyBackground(cell.glyph) && ForegroundOf(cell.attribute) != ForegroundOf(attribute));
}

class SourceWriter {
 public:
  explicit SourceWriter(SourceUse use) : pad_(use == SourceUse::kArticle) {}

  void Row(const Cell* cells, int number) {
    ArtRow row;
    std::copy(cells, cells + kScreenColumns, row.begin());
    int used = kScreenColumns;
    while (used > 0 && row[static_cast<std::size_t>(used - 1)] == kBlank) --used;
    if (used == kScreenColumns) wide_rows_.Add(std::to_string(number));
    // Padding puts blanks after an article's last drawn cell, so an "@" there gets a partner too:
    // with 10 columns used, the reach is 79 and the blank in column 11 takes the "@"'s colours. On
    // a screen the reach stays 10 and a final "@" is left alone.
    FitAtSigns(row, pad_ ? std::max(used, kPaddedWidth) : used, number);
    SectionCells one;
    one.cells.assign(row.begin(), row.end());
    one.rows = 1;
    std::string line = CellsToCodedLines(one).front();
    // Tested apart from the padding, because a line over 255 bytes whose first 255 already fill
    // column 79 comes back as reaching.
    bool fits = line.size() <= Line::kMaxLength;
    if (pad_) {
      const PaddedLine padded = PadArticleLine(line);
      line = padded.text;
      fits = fits && padded.reaches;
    }
    if (!fits) long_rows_.Add(std::to_string(number));
    text_ += EncodeSourceLine(line);
    text_ += '\n';
  }

  // Blank rows go through Row as well, so an article's are padded like the others.
  void BlankRows(int first, int count) {
    const ArtRow blank{};
    for (int k = 0; k < count; ++k) Row(blank.data(), first + k);
  }

  ArtSource Finish() {
    ArtSource source{std::move(text_), {}};
    if (!at_cells_.Empty()) {
      source.warnings.push_back(
          "an \"@\" is shown with the character after it, in its colours, and \"@X\" opens a colour code: the "
          "cell after an \"@\" takes its colours (an \"X\" there becomes \"x\") on " +
          at_cells_.Text("cell", "cells"));
    }
    if (!wide_rows_.Empty()) {
      source.warnings.push_back(
          "text in column 80, where on the page's last row the pager scrolls the page, and on the menu's "
          "background the next row stays blank, on " +
          wide_rows_.Text("row", "rows") + "; make the art 79 columns wide (img2txt -W 79, figlet -w 79, toilet -w 79)");
    }
    if (!long_rows_.Empty()) {
      source.warnings.push_back(std::string("more than the 255 bytes of text and colour codes that the reader keeps of a line") +
                                (pad_ ? ", with the padding to column 79," : "") + " on " +
                                long_rows_.Text("row", "rows") +
                                "; draw them with fewer changes of colour, or narrower (img2txt -W 40)");
    }
    return source;
  }

 private:
  // Gives the cell after each "@" up to `reach` the "@"'s colours, an "X"
  // there an "x", noting each cell that then looks otherwise.
  void FitAtSigns(ArtRow& row, int reach, int number) {
    for (int column = 1; column < reach; ++column) {
      const Cell at = row[static_cast<std::size_t>(column - 1)];
      if (at.glyph != static_cast<std::uint8_t>(kColourCodeStart)) continue;
      Cell& next = row[static_cast<std::size_t>(column)];
      const bool other = next.glyph == 'X' || LooksOther(next, at.attribute);
      if (next.glyph == 'X') next.glyph = 'x';
      next.attribute = at.attribute;
      if (other) at_cells_.Add("row " + std::to_string(number) + " column " + std::to_string(column + 1));
      // In "@@A" the second "@" is the first one's partner and opens no pair of its own, so "A"
      // keeps its colours.
      ++column;  // the pair's second character
    }
  }

  bool pad_;
  std::string text_;
  PlaceList at_cells_, wide_rows_, long_rows_;
};

}  // namespace

ArtSource CellsToSource(const SectionCells& cells, SourceUse use) {
  SourceWriter writer(use);
  for (int row = 1; row <= cells.rows; ++row) {
    writer.Row(cells.cells.data() + static_cast<std::size_t>(row - 1) * kScreenColumns, row);
  }
  return writer.Finish();
}

ArtSource ArtToSource(const ImportedArt& art, SourceUse use) {
  SourceWriter writer(use);
  int next = 1;
  for (const auto& [number, row] : art.drawn) {
    // The map runs in ascending order, so the gaps can be filled on the way: with rows 3 and 5
    // drawn in art of 6 rows, this writes blanks for 1 and 2, then for 4, and the call after the
    // loop writes row 6.
    writer.BlankRows(next, number - next);
    writer.Row(row.data(), number);
    next = number + 1;
  }
  writer.BlankRows(next, art.rows + 1 - next);
  return writer.Finish();
}

}  // namespace kelmar
