#pragma once
// The article pager: shows a text file 24 rows at a time and moves through
// it with the cursor and paging keys until Q, q, Esc or Enter. It fades the
// screen out before it draws, in once the first page is drawn, and out again
// when it ends, leaving the screen cleared and black.
//
// It keeps 30 lines of the file in memory, whatever the file's length:
// every move reads the file again from its first line.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "files/FileName.h"
#include "files/Line.h"
#include "files/TextFile.h"
#include "palette/Fader.h"
#include "screens/Console.h"

namespace kelmar {

// Line counts and top offsets. Wide enough that any article can be read to
// its end; signed, because End and Home make the offset negative on a file
// shorter than a page (so that it still shows from its first line).
using PagerLineCount = std::int64_t;

constexpr int kPageRows = 24;

// What one move does to the top offset of a file of so many lines. When the
// test of Down, Right or Page Down fails, refill is false: the page stays.
struct PagerMove {
  bool refill;         // false: the page buffer is not read again
  PagerLineCount top;  // the new top offset
};
// The movement keys by scan code; any other scan code is no move.
bool IsPagerMovementKey(std::uint8_t scan_code);
PagerMove MovePage(std::uint8_t scan_code, PagerLineCount top, PagerLineCount lines);

constexpr int kPageBufferLines = 30;
// Entries 1 to 30 (entry 0 is unused): entry j is drawn on row j.
using PageBuffer = std::array<Line, kPageBufferLines + 1>;

// Skips the top offset's lines (none when it is below 1), then reads the
// 24 lines of the page. The file must be open for reading at its start.
void RefillPage(TextFile& file, PageBuffer& page, PagerLineCount top);
// Renders entries 1 to 24 on rows 1 to 24, clearing nothing first.
void DrawPage(Console& console, const PageBuffer& page);

// Where a pager stands: its top offset and the line count of its file.
struct PagerPosition {
  PagerLineCount top;
  PagerLineCount lines;
  friend bool operator==(const PagerPosition&, const PagerPosition&) = default;
};
// Told the position whenever it is set, and nothing once the pager has
// ended, however it ends. For watching the pager from outside; nothing
// steers it through this.
using PagerWatch = std::function<void(std::optional<PagerPosition>)>;

// Pages through the file; the fader saves the palette it finds and fades.
void PageFile(Console& console, Fader& fader, const FileName& name,
              const PagerWatch& watch = nullptr);

}  // namespace kelmar
