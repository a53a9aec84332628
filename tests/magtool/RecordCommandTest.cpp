// kelmar-mag record: a scripted visit written as an asciicast and as a GIF,
// read back by independent readers (Python's json module, asciinema,
// libvterm, giflib, libpng) and held against the same visit run here.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "magtool/ScriptedVisit.h"
#include "platform/terminal/FrameEncoder.h"
#include "platform/terminal/ShownFrame.h"
#include "tests/magtool/MagtoolCommand.h"
#include "tests/recording/CastReadBack.h"
#include "tests/recording/GifReadBack.h"
#include "tests/terminal/ShownOnScreen.h"
#include "tests/terminal/VtermScreen.h"

namespace fs = std::filesystem;

namespace kelmar {
namespace {

using testing::AsciinemaCat;
using testing::CastEvent;
using testing::ParsedByPython;
using testing::ReadCast;

const std::string kMagazine = KELMAR_MAGAZINE_FILE;
const std::string kSampleKeys = "3s Enter Down Down Enter 2s End PgUp Esc Esc Enter";
constexpr ScreenOrigin kWholeScreen{1, 1, kScreenRows};

// The same visit, run here.
ScriptedVisit SampleVisit(const std::string& keys = kSampleKeys) {
  return RunScriptedVisit({kMagazine, ParseKeyScript(keys), std::nullopt, {}});
}

std::string Text(const testing::VtermScreen& terminal) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) text += terminal.RowText(row) + "\n";
  return text;
}

// The screen's text as a terminal shows it.
std::string Text(const TextScreen& screen) {
  testing::VtermScreen terminal(kScreenRows, kScreenColumns);
  FrameEncoder encoder(ColourMode::kTrueColour);
  encoder.Reset(kWholeScreen, kScreenColumns);
  std::string bytes;
  encoder.Encode(ComposeFrame(screen, ColourMode::kTrueColour), false, bytes);
  terminal.Feed(bytes);
  return Text(terminal);
}

// The first screen of a visit that shows the text in the full colours of
// the VGA, as a screen shows once it has faded in.
const TextScreen* ShownWhole(const ScriptedVisit& visit, const std::string& text) {
  const auto full_colours = CaptureTextScreen(VideoMemory(), Dac()).colours;
  for (const TextScreen& screen : visit.screens) {
    if (screen.colours == full_colours && Text(screen).find(text) != std::string::npos) return &screen;
  }
  return nullptr;
}

std::vector<std::uint8_t> DecodePng(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

using RecordCommand = MagtoolCommand;

TEST_F(RecordCommand, TheSampleVisitsCastPlaysThroughTheGoodbyeToTheReadersLastScreenOnItsClock) {
  const fs::path cast = dir_ / "visit.cast";
  ASSERT_EQ(Run("record " + kMagazine + " --keys '" + kSampleKeys + "' --time 1700000000 -o " + cast.string()), 0)
      << stderr_;
  EXPECT_EQ(stderr_, "");
  const std::string bytes = Read(cast);
  EXPECT_LE(bytes.size(), 2'000'000u) << "a size to post";

  const ReadCast read = ParsedByPython(cast);
  EXPECT_EQ(read.header,
            "{\"env\": {\"TERM\": \"xterm-256color\"}, \"height\": 25, \"theme\": {\"bg\": \"#000000\", \"fg\": "
            "\"#aaaaaa\", \"palette\": \"#000000:#0000aa:#00aa00:#00aaaa:#aa0000:#aa00aa:#aa5500:#aaaaaa:#555555:"
            "#5555ff:#55ff55:#55ffff:#ff5555:#ff55ff:#ffff55:#ffffff\"}, \"timestamp\": 1700000000, \"title\": "
            "\"kelmar.dat\", \"version\": 2, \"width\": 80}");
  ASSERT_FALSE(read.events.empty());
  EXPECT_EQ(read.events.front().time, 0);

  // Played on a terminal: the cover's fade-in takes its 640 ms from the
  // event that draws the cover to the one that shows it whole; the goodbye
  // screen is shown whole before the last key, and the last event leaves
  // the reader's last screen (the pager clears the goodbye as it leaves
  // it) exactly.
  const ScriptedVisit visit = SampleVisit();
  const TextScreen* cover = ShownWhole(visit, "press enter for the contents");
  const TextScreen* goodbye = ShownWhole(visit, "press enter to return to dos");
  ASSERT_TRUE(cover && goodbye);
  const std::string cover_text = Text(*cover);
  testing::VtermScreen terminal(kScreenRows, kScreenColumns);
  std::optional<Milliseconds> cover_drawn, cover_whole, goodbye_whole;
  const auto whole = [&](const TextScreen& screen) {
    return testing::FrameDifference(terminal, ComposeFrame(screen, ColourMode::kTrueColour), kWholeScreen,
                                    ColourMode::kTrueColour) == "";
  };
  std::string played;
  for (std::size_t i = 0; i < read.events.size(); ++i) {
    const CastEvent& event = read.events[i];
    if (i > 0) {
      EXPECT_GT(event.time, read.events[i - 1].time) << "event " << i;
    }
    terminal.Feed(event.bytes);
    played += event.bytes;
    if (!cover_drawn && Text(terminal) == cover_text) cover_drawn = event.time;
    if (!cover_whole && whole(*cover)) cover_whole = event.time;
    if (!goodbye_whole && whole(*goodbye)) goodbye_whole = event.time;
  }
  ASSERT_TRUE(cover_drawn && cover_whole);
  EXPECT_EQ(*cover_whole - *cover_drawn, 640);
  EXPECT_TRUE(goodbye_whole) << "the goodbye screen never showed whole";
  EXPECT_TRUE(whole(visit.screens.back())) << Text(terminal);
  EXPECT_EQ(read.events.back().time, visit.end);

  const testing::ProcessResult cat = AsciinemaCat(cast);
  EXPECT_EQ(cat.status, 0) << cat.output;
  EXPECT_TRUE(cat.output == played) << "asciinema cat gave " << cat.output.size() << " bytes of " << played.size();

  ASSERT_EQ(Run("record " + kMagazine + " --keys '" + kSampleKeys + "' --time 1700000000 -o " + cast.string()), 0);
  EXPECT_TRUE(Read(cast) == bytes) << "a second run wrote other bytes";
}

TEST_F(RecordCommand, TheSampleVisitsGifShowsTheCoverAsExportedAndLastsAsLongAsTheVisit) {
  const fs::path gif = dir_ / "visit.gif", png = dir_ / "cover.png";
  ASSERT_EQ(Run("record " + kMagazine + " --keys '" + kSampleKeys + "' -o " + gif.string()), 0) << stderr_;
  ASSERT_EQ(Run("export " + kMagazine + " =Cover= --page --to png -o " + png.string()), 0) << stderr_;
  const std::string bytes = Read(gif);
  const testing::ReadGif read = testing::Read(bytes);
  EXPECT_EQ(read.width, 720);
  EXPECT_EQ(read.height, 400);
  EXPECT_FALSE(read.loops);
  const std::vector<std::uint8_t> exported = DecodePng(Read(png));
  ASSERT_EQ(exported.size(), 720u * 400 * 3);
  bool cover_shown = false;
  for (const testing::GifFrame& frame : read.frames) cover_shown = cover_shown || frame.rgb == exported;
  EXPECT_TRUE(cover_shown) << "no frame of " << read.frames.size() << " is the exported cover";
  EXPECT_LE(std::abs(read.Total() * 10 - SampleVisit().end), 10) << read.Total() << " hundredths";

  ASSERT_EQ(Run("record " + kMagazine + " --keys '" + kSampleKeys + "' -o " + gif.string()), 0);
  EXPECT_TRUE(Read(gif) == bytes) << "a second run wrote other bytes";
}

// A visit ends when the reader does; keys that run out first end it where
// the script says, with a line that says so and the file written all the same.
TEST_F(RecordCommand, KeysThatRunOutEndTheVisitWithALineAndTheFileWritten) {
  // Enter goes in when the cover has faded in, at 1.31 s; the menu is
  // shown by 2.59 s, and the visit goes on to 5 s after the key.
  const fs::path cast = dir_ / "menu.cast", gif = dir_ / "menu.gif";
  ASSERT_EQ(Run("record " + kMagazine + " --keys 'Enter 5s' -o " + cast.string()), 0) << stderr_;
  EXPECT_EQ(stderr_, "kelmar-mag: the keys ran out before the reader ended; the recording stops at 6.310 s\n");
  const ReadCast read = ParsedByPython(cast);
  ASSERT_FALSE(read.events.empty());
  EXPECT_EQ(read.events.back().time, 6310);
  EXPECT_EQ(read.events.back().bytes, "");

  ASSERT_EQ(Run("record " + kMagazine + " --keys 'Enter 5s' --crt --loop -o " + gif.string()), 0) << stderr_;
  const testing::ReadGif shown = testing::Read(Read(gif));
  EXPECT_EQ(shown.height, 540);
  EXPECT_TRUE(shown.loops);
  EXPECT_EQ(shown.Total(), 631);
}

TEST_F(RecordCommand, ShowRecordsOneSectionAsTheReadersShowShowsIt) {
  const fs::path cast = dir_ / "cover.cast";
  ASSERT_EQ(Run("record " + kMagazine + " --show =Cover= --keys '2s Esc' -o " + cast.string()), 0) << stderr_;
  EXPECT_EQ(stderr_, "");  // the reader ended, not the keys
  testing::VtermScreen terminal(kScreenRows, kScreenColumns);
  bool cover_shown = false;
  for (const CastEvent& event : ParsedByPython(cast).events) {
    terminal.Feed(event.bytes);
    cover_shown = cover_shown || terminal.Shows("press enter for the contents");
  }
  EXPECT_TRUE(cover_shown);
}

TEST_F(RecordCommand, AMagazineThatCannotBeReadGivesOneLineAndNoFile) {
  const fs::path cast = dir_ / "visit.cast";
  EXPECT_EQ(Run("record " + (dir_ / "missing.dat").string() + " -o " + cast.string()), 1);
  EXPECT_EQ(stderr_, "kelmar-mag: cannot read " + (dir_ / "missing.dat").string() + ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(cast));
}

}  // namespace
}  // namespace kelmar
