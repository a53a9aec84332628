/*
 * Checks the bytes FrameEncoder produces for successive frames in two ways. A random run feeds
 * them to a terminal emulator and compares the picture with the frame, so it accepts whatever
 * encoding looks right; the other tests compare the bytes themselves, so that redundant output
 * shows too. Each encoder is Reset with the screen's place and the terminal's width before its
 * first Encode. Later calls send differences from what went before, so the order of frames within
 * a test matters.
 */
#include "platform/terminal/FrameEncoder.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/terminal/ShownOnScreen.h"
#include "tests/terminal/VtermScreen.h"

namespace kelmar {
namespace {

using testing::VtermScreen;

// Keeps glyphs, attribute bytes and a table of 16 colours apart and joins them in Frame(), so that
// changing one table entry changes many cells at once.
class FrameMaker {
 public:
  FrameMaker(ColourMode mode, unsigned seed) : mode_(mode), random_(seed) {
    for (auto& c : colours_) c = NewColour();
    for (int i = 0; i < kScreenCells; ++i) SetRandom(i);
  }
  TerminalColour NewColour() {
    // Palette colours are indices 16 to 255; 0 to 15 are left out, which terminals let users
    // redefine. Otherwise the colour is a 24-bit RGB value.
    return mode_ == ColourMode::kPalette256 ? 16 + random_() % 240 : random_() & 0xFFFFFF;
  }
  void SetRandom(int i) {
    glyph_[i] = static_cast<std::uint8_t>(random_() % 256);
    // Below 128, so bit 7 stays clear and the two colour fields fill the rest.
    attribute_[i] = static_cast<std::uint8_t>(random_() % 128);
  }
  unsigned Random(unsigned n) { return random_() % n; }
  // Like a DAC write: every cell in that colour changes.
  void Recolour(int colour) { colours_[colour] = NewColour(); }
  ShownFrame Frame() const {
    ShownFrame f;
    for (int i = 0; i < kScreenCells; ++i) {
      // The low four bits pick the foreground, the next three the background: 0x1E is colour 14 on
      // colour 1.
      f.cells[i] = {glyph_[i], colours_[attribute_[i] & 15], colours_[(attribute_[i] >> 4) & 7]};
    }
    f.cursor = cursor_;
    f.cursor_visible = cursor_visible_;
    return f;
  }
  CursorPosition cursor_{1, 1};
  bool cursor_visible_ = true;

 private:
  ColourMode mode_;
  // For a given seed mt19937 yields the same numbers with every standard library, so a failing
  // round can be repeated.
  std::mt19937 random_;
  std::array<TerminalColour, 16> colours_{};
  std::array<std::uint8_t, kScreenCells> glyph_{}, attribute_{};
};

TEST(FrameEncoder, EmulatorShowsEveryFrameOfAChangingScreen) {
  // Exact fits and larger terminals, then one of 24 rows, one short of the screen's 25.
  struct Setup {
    ColourMode mode;
    TerminalSize size;
  } setups[] = {{ColourMode::kTrueColour, {25, 80}},
                {ColourMode::kTrueColour, {30, 100}},
                {ColourMode::kPalette256, {25, 80}},
                {ColourMode::kPalette256, {27, 83}},
                {ColourMode::kTrueColour, {24, 80}}};
  for (const Setup& s : setups) {
    const ScreenOrigin origin = *PlaceScreen(s.size);
    VtermScreen vt(s.size.rows, s.size.columns);
    FrameEncoder encoder(s.mode);
    encoder.Reset(origin, s.size.columns);
    FrameMaker maker(s.mode, 7);
    // Encoder and emulator live through all rounds of a setup, so a wrong cell left by one round
    // can still show in a later one.
    for (int round = 0; round < 40; ++round) {
      // From a single cell up to 2000 draws, as many as the screen has cells; a cell may be drawn
      // twice.
      const int changes[] = {1, 3, 40, 400, 2000};
      const int n = changes[maker.Random(5)];
      for (int k = 0; k < n; ++k) maker.SetRandom(static_cast<int>(maker.Random(kScreenCells)));
      if (round % 3 == 0) maker.Recolour(static_cast<int>(maker.Random(16)));
      maker.cursor_ = {1 + int(maker.Random(80)), 1 + int(maker.Random(25))};
      maker.cursor_visible_ = maker.Random(4) != 0;
      std::string out;
      encoder.Encode(maker.Frame(), round % 2 == 0, out);
      vt.Feed(out);
      // Frame() draws no random numbers, so this second call returns the very frame that was
      // encoded.
      EXPECT_EQ(testing::FrameDifference(vt, maker.Frame(), origin, s.mode), "")
          << s.size.columns << "x" << s.size.rows << " round " << round;
    }
  }
}

// The bytes of an encoding without its control sequences: what gets drawn.
std::string DrawnText(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // The inner loop stops on the sequence's final byte, 0x40 to 0x7E, and the outer ++i steps
      // past it: ESC [ 6 ; 1 0 H y leaves just y.
      i += 2;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
    } else if (bytes[i] != '\r' && bytes[i] != '\n') {
      text += bytes[i];
    }
  }
  return text;
}

ShownFrame Uniform(std::uint8_t glyph, TerminalColour fg, TerminalColour bg) {
  ShownFrame f;
  for (auto& c : f.cells) c = {glyph, fg, bg};
  return f;
}

TEST(FrameEncoder, SendsOnlyWhatChangedWithNothingRedundant) {
  FrameEncoder encoder(ColourMode::kTrueColour);
  encoder.Reset({1, 1}, 80);
  ShownFrame frame = Uniform('x', 0xAAAAAA, 0x0000AA);
  frame.cursor_visible = true;
  std::string out;
  encoder.Encode(frame, false, out);
  // One colour code for the whole screen; CR LF from row to row.
  std::string rows;
  // No CR LF follows row 25, where a line feed would scroll a terminal of 25 rows.
  for (int row = 1; row <= 25; ++row) rows += std::string(80, 'x') + (row < 25 ? "\r\n" : "");
  EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[H\x1b[38;2;170;170;170;48;2;0;0;170m" + rows + "\x1b[H\x1b[?25h");

  out.clear();
  encoder.Encode(frame, false, out);
  EXPECT_EQ(out, "");  // nothing changed, nothing sent

  frame.cells[5 * 80 + 9].glyph = 'y';
  out.clear();
  encoder.Encode(frame, false, out);
  // Index 5 * 80 + 9 is row 6, column 10. No colour code comes, as the last one sent still holds;
  // the closing ESC [ H takes the cursor home again.
  EXPECT_EQ(out, "\x1b[6;10Hy\x1b[H");

  // Cells five apart in the same colours: writing the two between costs
  // less than moving over them.
  frame.cells[0].glyph = 'a';
  frame.cells[3].glyph = 'b';
  out.clear();
  encoder.Encode(frame, false, out);
  // The cursor is already home, so no move comes first. The two x's take two bytes, where ESC [ 2
  // C would take four.
  EXPECT_EQ(out, "axxb\x1b[H");
}

TEST(FrameEncoder, AColourChangeRepaintsExactlyTheCellsOfThatColour) {
  FrameEncoder encoder(ColourMode::kTrueColour);
  encoder.Reset({1, 1}, 80);
  ShownFrame frame = Uniform('.', 0x555555, 0x000000);
  // Thirty cells in colour 0xAA0000 on rows 3 and 9; blanks in that colour
  // show only their background and must not be sent again.
  for (int c = 10; c < 25; ++c) frame.cells[2 * 80 + c] = {'#', 0xAA0000, 0x000000};
  for (int c = 40; c < 55; ++c) frame.cells[8 * 80 + c] = {'#', 0xAA0000, 0x000000};
  for (int c = 60; c < 70; ++c) frame.cells[12 * 80 + c] = {' ', 0xAA0000, 0x000000};
  // With the cursor hidden no final move is needed, so the expected bytes can end in '#'.
  frame.cursor_visible = false;
  std::string out;
  encoder.Encode(frame, false, out);

  for (auto& cell : frame.cells) {
    if (cell.foreground == 0xAA0000) cell.foreground = 0x550000;
  }
  out.clear();
  encoder.Encode(frame, false, out);
  EXPECT_EQ(DrawnText(out), std::string(30, '#'));
  // Index 2 * 80 + 10 is row 3, column 11, and 8 * 80 + 40 is row 9, column 41. The new colour,
  // 0x55 = 85, is sent once for both runs.
  EXPECT_EQ(out, "\x1b[3;11H\x1b[38;2;85;0;0m" + std::string(15, '#') + "\x1b[9;41H" + std::string(15, '#'));
}

TEST(FrameEncoder, LargeFramesAreSynchronizedWhereTheTerminalCan) {
  FrameEncoder encoder(ColourMode::kPalette256);
  encoder.Reset({1, 1}, 80);
  ShownFrame frame = Uniform('x', 7, 16);
  std::string out;
  encoder.Encode(frame, true, out);
  // Searching backwards from position 0 can match only at the very start.
  EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_TRUE(out.ends_with("\x1b[?2026l"));
  EXPECT_NE(out.find("\x1b[38;5;7;48;5;16m"), std::string::npos);
  frame.cells[0].glyph = 'y';
  out.clear();
  encoder.Encode(frame, true, out);
  EXPECT_EQ(out, "\x1b[Hy");  // a small change needs no brackets
}

TEST(FrameEncoder, CursorIsHiddenOnceAndShownAgainWhereItBelongs) {
  FrameEncoder encoder(ColourMode::kTrueColour);
  encoder.Reset({3, 11}, 100);
  ShownFrame frame = Uniform(' ', 0xAAAAAA, 0);
  frame.cursor = {40, 12};
  frame.cursor_visible = true;
  std::string out;
  encoder.Encode(frame, false, out);
  // With the origin at row 3, column 11, the cursor's column 40 and row 12 become column 11 + 39 =
  // 50 and row 3 + 11 = 14.
  EXPECT_TRUE(out.ends_with("\x1b[14;50H\x1b[?25h"));
  frame.cursor_visible = false;
  out.clear();
  encoder.Encode(frame, false, out);
  EXPECT_EQ(out, "\x1b[?25l");
  out.clear();
  encoder.Encode(frame, false, out);
  EXPECT_EQ(out, "");
  frame.cursor_visible = true;
  out.clear();
  encoder.Encode(frame, false, out);
  EXPECT_EQ(out, "\x1b[?25h");  // still where it was
}

}  // namespace
}  // namespace kelmar
