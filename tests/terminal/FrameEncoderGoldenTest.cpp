// The bytes the frame encoder sends for a few frames, in each colour mode,
// kept in tests/golden/terminal/ so that any change to them shows as a
// diff there.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/terminal/FrameEncoder.h"
#include "tests/support/GoldenFile.h"

namespace kelmar {
namespace {

using namespace std::string_literals;

void Put(VideoMemory& video, int column, int row, std::uint8_t attribute, std::string_view text) {
  for (char c : text) video.At(column++, row) = {static_cast<std::uint8_t>(c), attribute};
}

// A title bar, a row of code page 437 pictures and shades, a line of text
// and the cursor after it.
void FirstScreen(VideoMemory& video, Dac&) {
  Put(video, 1, 1, MakeAttribute(14, 1), std::string(80, ' '));
  Put(video, 35, 1, MakeAttribute(14, 1), "KELMAR #8");
  Put(video, 3, 3, MakeAttribute(11, 0), "\x01\x02\x03\x04\x05\x06\x0E\x0F\x10\x11\x18\x19\x1E\x1F");
  Put(video, 20, 3, MakeAttribute(3, 1), "\xB0\xB1\xB2\xDB\xDC\xDF \xC9\xCD\xBB");
  Put(video, 3, 5, MakeAttribute(15, 4), "Read on:");
  video.SetCursor({12, 5});
}

// Three letters typed after the text, one cell far below, the cursor on.
void ChangedCells(VideoMemory& video, Dac&) {
  Put(video, 12, 5, MakeAttribute(7, 0), "yes");
  Put(video, 70, 22, MakeAttribute(10, 0), "\x10");
  video.SetCursor({15, 5});
}

// The title's blue made darker, as a fade step does: no cell changes, but
// every cell in that colour looks different.
void DacChange(VideoMemory&, Dac& dac) { dac.Write(kTextColourDacEntry[1], {Sixbit(0), Sixbit(0), Sixbit(21)}); }

struct Step {
  const char* name;
  void (*change)(VideoMemory&, Dac&);
};
const Step kSteps[] = {{"1-first-frame", FirstScreen}, {"2-changed-cells", ChangedCells}, {"3-dac-change", DacChange}};

struct Mode {
  const char* name;
  ColourMode mode;
};
const Mode kModes[] = {
    {"truecolour", ColourMode::kTrueColour}, {"256", ColourMode::kPalette256}, {"palette", ColourMode::kTerminalPalette}};

TEST(FrameEncoderGolden, TheBytesOfAFewFramesInEachColourModeAreWhatWasReviewed) {
  // A terminal a little larger than the screen, so that the moves show
  // the screen's place in it; one that takes synchronized updates.
  const TerminalSize size{27, 90};
  const ScreenOrigin origin = *PlaceScreen(size);
  for (const Mode& mode : kModes) {
    VideoMemory video;
    Dac dac;
    FrameEncoder encoder(mode.mode);
    encoder.Reset(origin, size.columns);
    for (const Step& step : kSteps) {
      step.change(video, dac);
      std::string out;
      encoder.Encode(ComposeFrame(video, dac, mode.mode), true, out);
      EXPECT_TRUE(testing::MatchesGoldenFile("terminal/"s + mode.name + "/" + step.name + ".bytes", out));
    }
  }
}

}  // namespace
}  // namespace kelmar
