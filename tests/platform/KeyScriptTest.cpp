/*
 * Checks a key script from text to keys: what ParseKeyScript makes of good text, how it reports a
 * word it cannot read, and how the steps play. The first two tests are tables with the text in
 * each failure message. The last hands the parsed steps to a HeadlessFrontEnd and takes the keys
 * from a Machine, with times read off a VirtualClock.
 */
#include "platform/headless/KeyScript.h"

#include <gtest/gtest.h>

#include "platform/Keyboard.h"
#include "platform/Machine.h"

namespace kelmar {
namespace {

struct Typed {
  KeyStroke key;
  Milliseconds pause;
};

// Pauses before a key add up and take the place of the default 1000 ms: "0.25s 10ms Q" waits 250 +
// 10 = 260. Key names match in any case, but a single letter keeps its own, so q and Q differ in
// character and share scan code 0x10.
TEST(KeyScript, ReadsKeysWithTheirBiosCodesAndThePausesBeforeThem) {
  constexpr KeyStroke kEnter{0x0D, 0x1C}, kEsc{0x1B, 0x01}, kQ{'q', 0x10};
  const struct {
    const char* text;
    std::vector<Typed> steps;
    // The wait after the last key: a closing pause if the text has one, even 0ms, else 1000.
    Milliseconds tail;
  } cases[] = {
      {"", {}, 1000},
      {"Enter", {{kEnter, 1000}}, 1000},
      {"3s Enter Down Down", {{kEnter, 3000}, {Extended(scan::kDown), 1000}, {Extended(scan::kDown), 1000}}, 1000},
      {"500ms Esc 2s", {{kEsc, 500}}, 2000},
      {"  1.5s\tq\n0.25s 10ms Q  ", {{kQ, 1500}, {{'Q', 0x10}, 260}}, 1000},
      {"0s Enter 0ms", {{kEnter, 0}}, 0},
      {"Up Down Left Right",
       {{Extended(scan::kUp), 1000}, {Extended(scan::kDown), 1000}, {Extended(scan::kLeft), 1000},
        {Extended(scan::kRight), 1000}},
       1000},
      {"PgUp PgDn Home End",
       {{Extended(scan::kPageUp), 1000}, {Extended(scan::kPageDown), 1000}, {Extended(scan::kHome), 1000},
        {Extended(scan::kEnd), 1000}},
       1000},
      {"enter ESC pgdn Space 1", {{kEnter, 1000}, {kEsc, 1000}, {Extended(scan::kPageDown), 1000},
                                  {{' ', 0x39}, 1000}, {{'1', 0x02}, 1000}}, 1000},
      {"3600s Enter", {{kEnter, 3'600'000}}, 1000},
  };
  for (const auto& c : cases) {
    const KeyScript script = ParseKeyScript(c.text);
    // Must stop the test on a mismatch, since the loop below indexes script.steps by the expected
    // count.
    ASSERT_EQ(script.steps.size(), c.steps.size()) << c.text;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(script.steps[i].kind, ScriptStep::Kind::kKey) << c.text << " step " << i;
      EXPECT_EQ(script.steps[i].key, c.steps[i].key) << c.text << " step " << i;
      EXPECT_EQ(script.steps[i].pause, c.steps[i].pause) << c.text << " step " << i;
      EXPECT_TRUE(script.steps[i].when_idle) << c.text << " step " << i;
    }
    EXPECT_EQ(script.tail, c.tail) << c.text;
  }
}

TEST(KeyScript, NamesTheWordItCannotReadAndWhereItStands) {
  const struct {
    const char* text;
    // Both count from 1, and the column is where the word starts: "Entr" after "Enter " is word 2,
    // column 7. A sum that grows too long is laid to the pause that takes it over, so 3000s 601s
    // names word 2.
    std::size_t word_number, column;
    const char* message;
  } cases[] = {
      {"Enter Entr", 2, 7, "word 2 \"Entr\" (column 7): not a key or a pause; keys are Enter"},
      {"2x", 1, 1, "word 1 \"2x\" (column 1): not a key"},
      {"1.s", 1, 1, "not a key"},
      {"1.2345s", 1, 1, "not a key"},
      {"1.5ms", 1, 1, "not a key"},
      {"-1s", 1, 1, "not a key"},
      {"ms", 1, 1, "not a key"},
      {"3601s Enter", 1, 1, "word 1 \"3601s\" (column 1): a pause of more than an hour"},
      {"99999999999999999999999ms", 1, 1, "a pause of more than an hour"},
      {"3000s 601s Enter", 2, 7, "the pauses before a key add up to more than an hour"},
      {"Up \xC3\xA9", 2, 4, "word 2 \"\\xC3\\xA9\" (column 4): not a key"},
      {"Up Enter\x7F", 2, 4, "word 2 \"Enter\\x7F\" (column 4)"},
  };
  for (const auto& c : cases) {
    try {
      ParseKeyScript(c.text);
      // Not FAIL, which would leave the test and skip the cases that remain.
      ADD_FAILURE() << c.text << ": read without an error";
    } catch (const KeyScriptError& error) {
      EXPECT_EQ(error.WordNumber(), c.word_number) << c.text;
      EXPECT_EQ(error.Column(), c.column) << c.text;
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.text << ": " << error.what();
    }
  }
}

TEST(KeyScript, DrivesTheHeadlessFrontEndOnItsClock) {
  VirtualClock clock;
  HeadlessFrontEnd front(clock, ParseKeyScript("3s Enter Down 500ms Esc").steps);
  Machine machine(front);
  // Times run on from key to key: 3000, then the default 1000 gives 4000, then 500 gives 4500.
  const struct {
    Milliseconds at;
    KeyStroke key;
  } expected[] = {{3000, {0x0D, 0x1C}}, {4000, Extended(scan::kDown)}, {4500, {0x1B, 0x01}}};
  for (const auto& e : expected) {
    machine.WaitForKey();
    EXPECT_EQ(clock.Now(), e.at);
    EXPECT_EQ(machine.keyboard.Pop(), e.key);
  }
  // All three keys are taken, so one more wait has to throw instead of waiting for ever.
  EXPECT_THROW(machine.WaitForKey(), ScriptExhausted);
}

}  // namespace
}  // namespace kelmar
