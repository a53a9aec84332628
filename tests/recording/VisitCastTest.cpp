// A visit's screens as asciicast events: the steps of a fade thinned to 25
// a second, every new picture and the last of each burst kept, and the
// events' bytes, played in order on a real terminal emulator, showing each
// kept screen exactly as it was.
#include "recording/VisitCast.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/FrontEnd.h"
#include "shell/ContentsTitle.h"
#include "tests/terminal/Fixture.h"
#include "tests/terminal/ShownOnScreen.h"
#include "tests/terminal/VtermScreen.h"

namespace kelmar {
namespace {

struct Event {
  Milliseconds time;
  std::string bytes;
};

// A screen of the fixture's picture (its cursor moved `moves` cells on) at
// a fade level, shown at a time.
TextScreen Screen(Milliseconds time, int level, int moves = 0) {
  VideoMemory video;
  testing::PaintFixture(video);
  video.SetCursor({1 + moves % kScreenColumns, 1 + moves / kScreenColumns});
  Dac dac;
  testing::SetFadeLevel(dac, level);
  return CaptureTextScreen(video, dac, time);
}

// A screen shown, or a wait of the reader's until a deadline.
struct Step {
  std::optional<TextScreen> shown;
  Milliseconds deadline = 0;
  Step(TextScreen screen) : shown(std::move(screen)) {}  // NOLINT: a script reads as its screens
  static Step Wait(Milliseconds deadline) {
    Step wait(TextScreen{});
    wait.shown.reset();
    wait.deadline = deadline;
    return wait;
  }
};
using Script = std::vector<Step>;

// What a script records, with the screen each event should show: the
// last one shown at or before its time.
std::vector<Event> Recorded(const Script& script, std::vector<TextScreen>& expected) {
  std::vector<Event> events;
  VisitCast cast([&](Milliseconds time, std::string_view bytes) { events.push_back({time, std::string(bytes)}); });
  for (const Step& step : script) {
    if (step.shown) {
      cast.Frame(*step.shown);
    } else {
      cast.Waiting(step.deadline);
    }
  }
  cast.Finish();
  for (const Event& event : events) {
    const TextScreen* shown = nullptr;
    for (const Step& step : script) {
      if (step.shown && step.shown->time <= event.time) shown = &*step.shown;
    }
    expected.push_back(*shown);
  }
  return events;
}

// A fade from black to full colour, a step each 10 ms from `start`.
void AddFade(Script& script, Milliseconds start, int moves = 0) {
  for (int level = 0; level <= 63; ++level) script.push_back(Screen(start + level * 10, level, moves));
}

std::vector<Milliseconds> Times(const std::vector<Event>& events) {
  std::vector<Milliseconds> times;
  for (const Event& event : events) times.push_back(event.time);
  return times;
}

// from, from + 40, ... up to `to`, then the rest.
std::vector<Milliseconds> Every40(Milliseconds from, Milliseconds to, std::vector<Milliseconds> then) {
  std::vector<Milliseconds> times;
  for (Milliseconds t = from; t <= to; t += 40) times.push_back(t);
  times.insert(times.end(), then.begin(), then.end());
  return times;
}

TEST(VisitCast, KeepsNewPicturesTheLastOfEachBurstAndFadeStepsAt25ASecond) {
  const struct {
    const char* what;
    Script script;
    std::vector<Milliseconds> times;
  } cases[] = {
      {"a fade, ended by the end of the visit", [] {
         Script s;
         AddFade(s, 0);
         return s;
       }(), Every40(0, 600, {630})},
      {"a fade, ended by a new picture 300 ms later", [] {
         Script s;
         AddFade(s, 0);
         s.push_back(Screen(930, 63, 5));
         return s;
       }(), Every40(0, 600, {630, 930})},
      {"a fade that goes on into a new picture's fade", [] {
         Script s;
         AddFade(s, 0);
         AddFade(s, 640, 7);
         return s;
       }(), Every40(0, 600, Every40(640, 1240, {1270}))},
      {"new pictures 10 ms apart, each kept", {Screen(0, 63), Screen(10, 63, 1), Screen(20, 63, 2), Screen(25, 63, 3)},
       {0, 10, 20, 25}},
      {"screens shown at one moment: only the last", {Screen(0, 63), Screen(100, 63, 1), Screen(100, 20, 2),
                                                      Screen(100, 30, 3)},
       {0, 100}},
      {"a screen that looks as the last one: no event", {Screen(0, 63), Screen(100, 63), Screen(200, 63, 1)},
       {0, 200}},
      {"a wait long enough ends a burst, a short one does not", {Screen(0, 63), Screen(10, 60), Screen(20, 50), Step::Wait(30),
                                                                  Screen(30, 40), Step::Wait(70), Screen(500, 30)},
       {0, 30, 500}},
      {"a wait for a key ends a burst", {Screen(0, 63), Screen(10, 60), Step::Wait(kNoDeadline), Screen(15, 50),
                                         Step::Wait(kNoDeadline)},
       {0, 10, 15}},
  };
  for (const auto& c : cases) {
    std::vector<TextScreen> kept;
    const std::vector<Event> events = Recorded(c.script, kept);
    EXPECT_EQ(Times(events), c.times) << c.what;
    // Played in order, every event shows its screen exactly, whatever was
    // left out before it.
    testing::VtermScreen terminal(kScreenRows, kScreenColumns);
    for (std::size_t i = 0; i < events.size(); ++i) {
      terminal.Feed(events[i].bytes);
      EXPECT_EQ(testing::FrameDifference(terminal, ComposeFrame(kept[i], ColourMode::kTrueColour),
                                         ScreenOrigin{1, 1, kScreenRows}, ColourMode::kTrueColour),
                "")
          << c.what << ", event " << i;
    }
  }
}

// Palette mode's sequences are never recorded: the colours are in the
// cells, which players draw as given.
TEST(VisitCast, DrawsInTrueColourWithNoPaletteSequence) {
  std::vector<Event> events;
  VisitCast cast([&](Milliseconds time, std::string_view bytes) { events.push_back({time, std::string(bytes)}); });
  cast.Frame(Screen(0, 31));
  cast.Finish();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].bytes.find("\x1b[38;2;"), std::string::npos);
  EXPECT_EQ(events[0].bytes.find("\x1b]"), std::string::npos);
}

TEST(VisitCastHeader, TitledByTheMagazinesOwnContentsElseItsFileName) {
  const std::string contents =
      "=Contents=\r\nScene News|=news=\r\nArt|=art=\r\nLetters|=letters=\r\nQUIT|\r\n"
      "  Issue \x83\x39 Intro |=intro9=\r\nA|=a=\r\nB|=b=\r\nC|=c=\r\nD|=d=\r\nE|=e=\r\nF|=f=\r\nG|=g=\r\n=End=\r\n";
  const struct {
    std::string magazine;
    std::string title;
  } cases[] = {
      {"=Cover=\r\nhello\r\n=End=\r\n" + contents, "Issue \xC3\xA2" "9 Intro"},  // code page 437's 83h is U+00E2
      {"=Cover=\r\n=End=\r\n", "issue9.dat"},                                  // no contents
      {"=Contents=\r\nScene News|=news=\r\n=End=\r\n", "issue9.dat"},          // contents the menu would not use
      // The entry the menu starts on quits.
      {"=Contents=\r\nA|=a=\r\nB|=b=\r\nC|=c=\r\nD|=d=\r\nQUIT|\r\nE|=e=\r\nF|=f=\r\nG|=g=\r\nH|=h=\r\nI|=i=\r\n"
       "J|=j=\r\nK|=k=\r\n=End=\r\n",
       "issue9.dat"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisitCastHeader(1, ContentsTitle(c.magazine), "issues/issue9.dat", "").title, c.title) << c.magazine;
  }
  const AsciicastHeader header = VisitCastHeader(1700000000, std::nullopt, "kelmar.dat", "xterm-256color");
  EXPECT_EQ(header.width, 80);
  EXPECT_EQ(header.height, 25);
  EXPECT_EQ(header.timestamp, 1700000000);
  EXPECT_EQ(header.term, "xterm-256color");
  EXPECT_EQ(header.theme.palette[1], (Rgb888{0, 0, 0xAA}));
}

}  // namespace
}  // namespace kelmar
