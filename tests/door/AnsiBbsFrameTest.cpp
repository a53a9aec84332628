// Frames in the form a BBS caller's terminal reads: it shows every frame
// cell for cell in the 16 colours, from bytes that keep to the ANSI-BBS
// subset.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/terminal/FrameEncoder.h"
#include "tests/door/BbsTerminal.h"
#include "tests/terminal/ShownOnScreen.h"

namespace kelmar {
namespace {

// The bytes that BBS terminals act on, or may: as glyphs they would move
// the cursor, ring, cancel or vanish.
bool ActedOn(std::uint8_t byte) {
  return byte == 0x00 || (byte >= 0x07 && byte <= 0x0A) || byte == 0x0D || byte == 0x18 || byte == 0x1A ||
         byte == 0x1B || byte == 0x7F;
}

// The first thing in the bytes that is no part of the subset: cursor
// position and forward, SGR 0, 1, 30-37 and 40-47, erase, cursor hide and
// show; glyphs, and of the controls only CR and LF. Empty if none is.
std::string OutsideTheSubset(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b != 0x1B) {
      if (ActedOn(b) && b != '\r' && b != '\n') return "control byte " + std::to_string(b);
      continue;
    }
    if (i + 1 == bytes.size() || bytes[i + 1] != '[') return "an escape that is no CSI";
    std::size_t end = i + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    if (end == bytes.size()) return "a CSI without its end";
    const std::string parameters = bytes.substr(i + 2, end - i - 2);
    const char final = bytes[end];
    const std::string sequence = "CSI " + parameters + final;
    if (final == 'h' || final == 'l') {
      if (parameters != "?25") return sequence;
    } else if (final == 'm') {
      std::size_t at = 0;
      while (at <= parameters.size()) {
        const std::size_t semicolon = std::min(parameters.find(';', at), parameters.size());
        const int value = std::stoi(parameters.substr(at, semicolon - at));
        if (!(value == 0 || value == 1 || (value >= 30 && value <= 37) || (value >= 40 && value <= 47))) return sequence;
        at = semicolon + 1;
      }
    } else if (final == 'J') {
      if (parameters != "2") return sequence;
    } else if (final != 'H' && final != 'C') {
      return sequence;
    }
    i = end;
  }
  return "";
}


TEST(AnsiBbsFrames, TheCallersTerminalShowsEveryFrameFromTheSubsetAlone) {
  for (const int rows : {25, 24}) {
    const ScreenOrigin origin{1, 1, rows};
    testing::BbsTerminal terminal(rows, 80);
    FrameEncoder encoder(ColourMode::kTerminalPalette, PaletteDialect::kNone, FrameForm::kAnsiBbs);
    encoder.Reset(origin, 80);
    std::mt19937 random(11);
    auto random_cell = [&random]() -> ShownCell {
      return {static_cast<std::uint8_t>(random()), static_cast<TerminalColour>(random() % 16),
              static_cast<TerminalColour>(random() % 8)};
    };
    ShownFrame frame;
    for (ShownCell& cell : frame.cells) cell = random_cell();
    for (int round = 0; round < 40; ++round) {
      const int changes[] = {1, 3, 40, 400, 2000};
      for (int k = changes[random() % 5]; k > 0; --k) {
        frame.cells[random() % kScreenCells] = random_cell();
      }
      frame.cursor = {1 + static_cast<int>(random() % 80), 1 + static_cast<int>(random() % 25)};
      frame.cursor_visible = random() % 4 != 0;
      std::string out;
      encoder.Encode(frame, false, out);
      terminal.Feed(out);
      EXPECT_EQ(OutsideTheSubset(out), "") << rows << " rows, round " << round;
      // The glyphs that terminals act on show as their stand-ins, every
      // other glyph as itself.
      ShownFrame shown = frame;
      for (ShownCell& cell : shown.cells) {
        if (ActedOn(cell.glyph)) cell.glyph = AnsiBbsByte(cell.glyph);
      }
      EXPECT_EQ(testing::FrameDifference(terminal.Screen(), shown, origin, ColourMode::kTerminalPalette), "")
          << rows << " rows, round " << round;
    }
  }
}

}  // namespace
}  // namespace kelmar
