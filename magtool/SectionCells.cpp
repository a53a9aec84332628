/*
 * Finds sections in a magazine's text and turns their lines into screen cells by running the line
 * renderer on headless screens. SectionMarkers lists the markers and SectionLines fetches the body
 * of one. Such a body can be drawn by TallSectionCells, on a screen as tall as its lines need, or
 * by FirstPageCells, which shows only the first kPageRows lines on a screen of normal size.
 */
#include "magtool/SectionCells.h"

#include <algorithm>
#include <set>

#include "files/Line.h"
#include "magtool/HeadlessScreen.h"
#include "screens/PageFile.h"
#include "screens/RenderLine.h"
#include "shell/MagazineFiles.h"
#include "files/MagazineText.h"

namespace kelmar {

namespace {

// Never written by the console, which keeps backgrounds to 0-7.
constexpr Cell kUnwritten{0x00, 0x80};

}  // namespace

std::optional<std::vector<std::string>> SectionLines(std::string_view magazine, std::string_view marker) {
  const std::vector<std::string_view> lines = MagazineLines(magazine);
  const std::optional<SectionPlace> place = FindSection(lines, marker);
  if (!place) return std::nullopt;
  std::vector<std::string> body;
  for (std::size_t i = place->first; i < place->end; ++i) body.emplace_back(KeptOfLine(lines[i]));
  return body;
}

std::vector<std::string> SectionMarkers(std::string_view magazine) {
  const std::vector<std::string_view> lines = MagazineLines(magazine);
  std::vector<std::string> markers;
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsSectionMarker(lines[i])) continue;
    // A marker that comes again is listed once, but its body is still stepped over below.
    if (seen.insert(lines[i]).second) markers.emplace_back(lines[i]);
    while (i + 1 < lines.size() && lines[i + 1] != kEndMarker) ++i;
    // Moves onto the end marker, and the for loop then moves past it: with the marker at 3 and the
    // end at 6, the inner loop stops at 5 and the search resumes at 7. Lines within a body are
    // thus not taken for markers.
    ++i;
  }
  return markers;
}

SectionCells TallSectionCells(const std::vector<std::string>& lines) {
  SectionCells out;
  out.rows = static_cast<int>(lines.size());
  out.cells.assign(static_cast<std::size_t>(out.rows) * kScreenColumns, Cell{});
  for (std::size_t n = 0; n < lines.size(); ++n) {
    // Each line on a screen of its own, from its top row: what it writes
    // goes onto the tall screen from row n + 1 down, over what was there.
    HeadlessScreen screen;
    // A value that drawing does not produce tells untouched cells from written blanks, which must
    // cover what earlier lines left.
    std::fill(screen.machine.video.Cells().begin(), screen.machine.video.Cells().end(), kUnwritten);
    RenderLine(screen.console, lines[n]);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell cell = screen.machine.video.At(column, row);
        if (cell == kUnwritten) continue;
        const int tall_row = static_cast<int>(n) + row;
        // A line may write below its own row: the last of 3 lines (n = 2) writing on row 2 needs
        // tall row 4. As the width is fixed, growing adds rows at the end and leaves the earlier
        // cells in place.
        if (tall_row > out.rows) {
          out.cells.resize(static_cast<std::size_t>(tall_row) * kScreenColumns, Cell{});
          out.rows = tall_row;
        }
        out.cells[static_cast<std::size_t>((tall_row - 1) * kScreenColumns + column - 1)] = cell;
      }
    }
  }
  return out;
}

SectionCells FirstPageCells(const std::vector<std::string>& lines) {
  HeadlessScreen screen;
  screen.console.ClearScreen();
  PageBuffer page;
  for (int row = 1; row <= kPageRows; ++row) {
    // With fewer lines than rows, the remaining rows keep what a new PageBuffer holds.
    if (static_cast<std::size_t>(row) <= lines.size()) page[row] = Line(lines[static_cast<std::size_t>(row) - 1]);
  }
  DrawPage(screen.console, page);
  const ScreenCells& cells = screen.machine.video.Cells();
  return {std::vector<Cell>(cells.begin(), cells.end()), kScreenRows};
}

}  // namespace kelmar
