#pragma once
// The lines of an article that can leave old text behind in the pager. The
// pager draws each line over its row and clears nothing first (as the
// reader always did, and as the magazines made for it expect), so where a
// line writes fewer cells than a line that stood on its row before, the
// end of that line stays on the screen. A line at index i stands on the
// same row as every line at most lines - 24 away at some position of the
// page, and at no other; an article of 24 lines or fewer never moves.
#include <cstddef>
#include <string_view>
#include <vector>

namespace kelmar {

struct GhostLine {
  std::size_t index;  // of the line, from 0
  int column;         // the first column, from 1, where old text can show
};

// For the lines as the reader keeps them (each cut at 255 bytes), in order.
std::vector<GhostLine> FindGhostLines(const std::vector<std::string_view>& lines);

}  // namespace kelmar
