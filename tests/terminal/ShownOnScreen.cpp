/*
 * Checks an emulator's screen against a frame cell by cell, then the cursor, and gathers what
 * differs as text that a test can compare with an empty string and print. Frame positions count
 * from 1 and are shifted by the origin, so the area around the frame is not looked at. How a
 * colour is compared depends on the colour mode.
 */
#include "tests/terminal/ShownOnScreen.h"

#include <sstream>

#include "platform/Cp437.h"

namespace kelmar::testing {

namespace {

// Outside true colour the wanted value is a palette index and rgb is ignored. In true colour it is
// 0xRRGGBB: 0xAA5500 is taken apart into AA, 55 and 00.
bool SameColour(TerminalColour want, Rgb888 rgb, int index, ColourMode mode) {
  if (mode != ColourMode::kTrueColour) return index == static_cast<int>(want);
  return rgb == Rgb888{static_cast<std::uint8_t>(want >> 16), static_cast<std::uint8_t>(want >> 8),
                       static_cast<std::uint8_t>(want)};
}

}  // namespace

std::string FrameDifference(const VtermScreen& vt, const ShownFrame& frame, ScreenOrigin origin,
                            ColourMode mode) {
  std::ostringstream faults;
  int count = 0;
  for (int i = 0; i < origin.shown_rows * kScreenColumns; ++i) {
    const int column = i % kScreenColumns + 1, row = i / kScreenColumns + 1;
    const ShownCell& want = frame.cells[i];
    const VtermCell got = vt.At(origin.row + row - 1, origin.column + column - 1);
    // An empty cell of the emulator holds 0 and counts as a space, but its background must still
    // have been set explicitly.
    const char32_t character = got.character == 0 ? U' ' : got.character;
    bool ok = character == kCp437ToUnicode[want.glyph] && !got.default_background &&
              SameColour(want.background, got.background, got.background_index, mode);
    // A blank glyph shows nothing of its foreground, so a different one there is no fault.
    if (!IsBlankGlyph(want.glyph)) {
      ok = ok && !got.default_foreground &&
           SameColour(want.foreground, got.foreground, got.foreground_index, mode);
    }
    // The count goes up at every faulty cell, but only the first three are described, which keeps
    // a wholly wrong screen readable.
    if (!ok && ++count <= 3) {
      faults << "cell " << column << "," << row << " (glyph " << int(want.glyph) << ") shows U+"
             << std::hex << unsigned(character) << " fg " << int(got.foreground.red) << ","
             << int(got.foreground.green) << "," << int(got.foreground.blue) << " bg "
             << int(got.background.red) << "," << int(got.background.green) << ","
             << int(got.background.blue) << std::dec << "; ";
    }
  }
  if (count > 3) faults << count << " cells differ; ";
  // A cursor on a row that is not shown must be hidden.
  const bool cursor_visible = frame.cursor_visible && frame.cursor.row <= origin.shown_rows;
  // The position matters only when both sides have a visible cursor; a hidden one may rest
  // anywhere.
  if (vt.CursorVisible() != cursor_visible) {
    faults << "cursor " << (vt.CursorVisible() ? "shown" : "hidden") << "; ";
  } else if (cursor_visible && (vt.CursorRow() != origin.row + frame.cursor.row - 1 ||
                                      vt.CursorColumn() != origin.column + frame.cursor.column - 1)) {
    faults << "cursor at " << vt.CursorColumn() << "," << vt.CursorRow() << "; ";
  }
  return faults.str();
}

}  // namespace kelmar::testing
