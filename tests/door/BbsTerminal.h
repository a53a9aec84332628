#pragma once
// The caller's terminal in the door's tests: what a BBS terminal makes of
// the door's bytes, shown by libvterm. The bytes are code page 437, read
// as CTerm (SyncTERM) reads them: NUL, BEL, BS, HT, LF, CR and ESC act (and
// CAN and SUB, which cancel a sequence cut short), every other byte is a
// glyph; bold draws the bright colours.
#include <string>
#include <string_view>

#include "tests/terminal/VtermScreen.h"

namespace kelmar::testing {

// The bytes in UTF-8 for libvterm: the glyphs as their characters, the
// control bytes and sequences as they are.
std::string Cp437ToUtf8(std::string_view bytes);

class BbsTerminal {
 public:
  BbsTerminal(int rows, int columns) : screen_(rows, columns) { screen_.SetBoldIsBright(); }

  void Feed(std::string_view bytes) { screen_.Feed(Cp437ToUtf8(bytes)); }
  VtermScreen& Screen() { return screen_; }
  const VtermScreen& Screen() const { return screen_; }

 private:
  VtermScreen screen_;
};

}  // namespace kelmar::testing
