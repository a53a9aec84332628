#include "magtool/PagerGhosts.h"

#include <algorithm>
#include <bitset>

#include "magtool/HeadlessScreen.h"
#include "magtool/SectionCells.h"
#include "screens/PageFile.h"
#include "screens/RenderLine.h"

namespace kelmar {

namespace {

// Never written by the console, which keeps backgrounds to 0-7.
constexpr Cell kUnwritten{0x00, 0x80};

using Columns = std::bitset<kScreenColumns>;

// What a line does to its row: the columns it writes, and of those the
// ones that show something other than a blank on black, as a cleared row
// shows.
struct RowWrites {
  Columns written;
  Columns shown;
};

RowWrites WritesOf(HeadlessScreen& screen, std::string_view line) {
  ScreenCells& cells = screen.machine.video.Cells();
  std::fill(cells.begin(), cells.end(), kUnwritten);
  screen.machine.video.SetCursor({1, 1});
  screen.console.SetForeground(7);
  screen.console.SetBackground(0);
  RenderLine(screen.console, line);
  RowWrites writes;
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Cell cell = screen.machine.video.At(column, 1);
    if (cell == kUnwritten) continue;
    writes.written.set(static_cast<std::size_t>(column - 1));
    if (!ShowsOnlyBackground(cell.glyph) || BackgroundOf(cell.attribute) != 0) {
      writes.shown.set(static_cast<std::size_t>(column - 1));
    }
  }
  return writes;
}

}  // namespace

std::vector<GhostLine> FindGhostLines(const std::vector<std::string_view>& lines) {
  const std::size_t count = lines.size();
  if (count <= static_cast<std::size_t>(kPageRows)) return {};
  const std::size_t reach = count - static_cast<std::size_t>(kPageRows);  // how far apart lines share a row
  HeadlessScreen screen;
  std::vector<RowWrites> writes;
  writes.reserve(count);
  for (const std::string_view line : lines) writes.push_back(WritesOf(screen, line));
  // For each column, how many of the lines before each line show something there.
  std::vector<Columns> ghosts(count);
  std::vector<std::size_t> before(count + 1);
  for (std::size_t c = 0; c < static_cast<std::size_t>(kScreenColumns); ++c) {
    for (std::size_t i = 0; i < count; ++i) before[i + 1] = before[i] + (writes[i].shown[c] ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
      if (writes[i].written[c]) continue;
      const std::size_t from = i > reach ? i - reach : 0, to = std::min(count, i + reach + 1);
      if (before[to] > before[from]) ghosts[i].set(c);
    }
  }
  std::vector<GhostLine> found;
  for (std::size_t i = 0; i < count; ++i) {
    if (ghosts[i].none()) continue;
    int column = 1;
    while (!ghosts[i][static_cast<std::size_t>(column - 1)]) ++column;
    found.push_back({i, column});
  }
  return found;
}

}  // namespace kelmar
