#pragma once
// The VGA's hardware cursor: where it can stand, the scan lines it covers,
// and whether a person can see it on a cell. The window, the page and the
// terminal all show it by these rules.
#include "platform/Dac.h"
#include "platform/VideoMemory.h"

namespace kelmar {

// The cursor covers scan lines 14 and 15 of its cell (counted from 1),
// across all nine dots.
constexpr int kCursorFirstLine = 13, kCursorLastLine = 14;  // counted from 0

// Whether the cursor stands on the screen: a program hides it by moving it
// off the 80x25 cells.
constexpr bool CursorOnScreen(const CursorPosition& cursor) {
  return cursor.column >= 1 && cursor.column <= kScreenColumns && cursor.row >= 1 && cursor.row <= kScreenRows;
}

// Whether the cursor can be seen on a cell. It is drawn over the cell's
// bottom scan lines in the cell's foreground colour, so it vanishes where
// those lines already show that colour: on the full block and the lower
// half block, and wherever foreground and background colours are the same.
bool VgaShowsCursor(const Cell& cell, const Dac& dac);

}  // namespace kelmar
