/*
 * Feeds argument lists to ParseCommandLine and compares the CommandLine that comes back, field by
 * field, with what each list should give. Most lists stand in tables whose trailing fields have
 * defaults, so a row spells out only what differs from a plain run. The action decides how much is
 * compared: a usage error must carry an error text, and an accepted line must carry none. The
 * usage, help and version texts are checked by fragments, so their wording may change around
 * those.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

TEST(CommandLine, ReaderHelpVersionAndUsageErrors) {
  using Action = CommandLine::Action;
  using Display = CommandLine::Display;
  // A row that stops early expects the defaults below: the terminal, no magazine, sound on, no
  // tune and no section. To reach a later field, a row has to write out the ones before it, as the
  // rows for --tune and --show do.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    Display display = Display::kTerminal;
    std::optional<std::string> magazine = std::nullopt;
    bool mute = false;
    std::optional<int> tune = std::nullopt;
    std::optional<std::string> show = std::nullopt;
  } cases[] = {
      {{}, Action::kRead},
      {{"--window"}, Action::kRead, Display::kWindow},
      {{"--crt"}, Action::kRead, Display::kCrtWindow},
      {{"--window", "--crt"}, Action::kRead, Display::kCrtWindow},
      {{"--crt", "--window"}, Action::kRead, Display::kCrtWindow},
      {{"--help"}, Action::kHelp},
      {{"--version"}, Action::kVersion},
      {{"--help", "x"}, Action::kUsageError},
      {{"--window", "--help"}, Action::kUsageError},
      {{"--window", "--window"}, Action::kUsageError},
      {{"-h"}, Action::kHelp},
      {{"-V"}, Action::kVersion},
      {{"-h", "--mute"}, Action::kUsageError},
      {{"--window", "issue9.dat"}, Action::kRead, Display::kWindow, "issue9.dat"},
      {{"../mags"}, Action::kRead, Display::kTerminal, "../mags"},
      {{"--", "--odd-name"}, Action::kRead, Display::kTerminal, "--odd-name"},
      {{"-"}, Action::kRead, Display::kTerminal, "-"},
      {{"a.dat", "b.dat"}, Action::kUsageError},
      {{"--mute"}, Action::kRead, Display::kTerminal, std::nullopt, true},
      {{"--mute", "--mute"}, Action::kUsageError},
      {{"--tune", "3"}, Action::kRead, Display::kTerminal, std::nullopt, false, 3},
      {{"--tune=5", "--crt", "m.dat"}, Action::kRead, Display::kCrtWindow, "m.dat", false, 5},
      {{"--tune", "1", "--tune", "2"}, Action::kUsageError},
      {{"--tune"}, Action::kUsageError},
      {{"--tune", "0"}, Action::kUsageError},
      {{"--tune", "6"}, Action::kUsageError},
      {{"--tune=33"}, Action::kUsageError},
      {{"--tune", "x"}, Action::kUsageError},
      {{"--show", "=Cover="}, Action::kRead, Display::kTerminal, std::nullopt, false, std::nullopt, "=Cover="},
      {{"--show==x=", "--window", "m"}, Action::kRead, Display::kWindow, "m", false, std::nullopt, "=x="},
      {{"--show"}, Action::kUsageError},
      {{"--show="}, Action::kUsageError},
      {{"--show", "=a=", "--show", "=b="}, Action::kUsageError},
      {{"--window=crt"}, Action::kUsageError},
      {{""}, Action::kUsageError},
      {{"--frobnicate"}, Action::kUsageError},
      {{"-x"}, Action::kUsageError},
  };
  for (const auto& c : cases) {
    // The label for failures is the first argument, with dots if more follow: "--window ..." for
    // two. The empty list needs its own word, as it has no element 0 to read.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0] + (c.arguments.size() > 1 ? " ..." : "");
    CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    // Compared for rejected lines too, unlike the fields below. The rows for --window given twice
    // and for --window with --help leave the display at its default, so a usage error must come
    // back with kTerminal although --window was read first.
    EXPECT_EQ(line.display, c.display) << shown;
    // Help, version and usage errors promise nothing about these four fields, so they are compared
    // for a reading run alone.
    if (c.action == Action::kRead) {
      EXPECT_EQ(line.magazine, c.magazine) << shown;
      EXPECT_EQ(line.mute, c.mute) << shown;
      EXPECT_EQ(line.tune, c.tune) << shown;
      EXPECT_EQ(line.show, c.show) << shown;
    }
    // Holds in both directions: a usage error without a reason fails, and so does a reason on a
    // line that was accepted.
    EXPECT_EQ(line.error.empty(), c.action != Action::kUsageError) << shown;
  }
  EXPECT_TRUE(UsageLine("kelmar").starts_with("usage: kelmar"));
  EXPECT_NE(UsageLine("kelmar").find("--window"), std::string::npos);
  // The help must open with the very text of UsageLine, so the two cannot drift apart.
  EXPECT_TRUE(HelpText("kelmar").starts_with(UsageLine("kelmar")));
  for (const char* option : {"--window", "--crt", "--mute", "--tune", "--show", "-h, --help", "-V, --version", "MAGAZINE",
                             "$$$$$$$$.$$$", "private directory"}) {
    EXPECT_NE(HelpText("kelmar").find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(VersionText().starts_with("kelmar "));
}

TEST(CommandLine, ColoursOption) {
  for (const char* mode : {"palette", "truecolor", "256"}) {
    const CommandLine line = ParseCommandLine({std::string("--colours=") + mode, "m.dat"});
    EXPECT_EQ(line.action, CommandLine::Action::kRead) << mode;
    // The mode is kept as the word that was typed; "256" stays a string and is not turned into a
    // number.
    EXPECT_EQ(line.colours, mode);
  }
  // The first list names its type so that the loop's braces have an element type to deduce; the
  // bare braces after it are then converted to the same vector. The three cases are an unknown
  // mode, an empty one and the option given twice.
  for (std::vector<std::string> wrong : {std::vector<std::string>{"--colours=16"}, {"--colours="},
                                         {"--colours=256", "--colours=palette"}}) {
    EXPECT_EQ(ParseCommandLine(wrong).action, CommandLine::Action::kUsageError) << wrong[0];
  }
  // Without the option the field stays empty, which keeps "not asked for" apart from each of the
  // modes.
  EXPECT_EQ(ParseCommandLine({}).colours, std::nullopt);
  EXPECT_NE(HelpText("kelmar").find("--colours=MODE"), std::string::npos);
}

TEST(CommandLine, DoorOptions) {
  using Action = CommandLine::Action;
  // Idle minutes run from 1 to 1440: the rows accept 1440 and refuse 0, 1441 and -5. The second
  // row gives no --idle yet expects a literal 10, written out only to reach the magazine field, so
  // changing kDefaultIdleMinutes means changing that row as well.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> drop_file = std::nullopt;
    int idle = kDefaultIdleMinutes;
    std::optional<std::string> magazine = std::nullopt;
  } cases[] = {
      {{"--door", "door32.sys"}, Action::kRead, "door32.sys"},
      {{"--door=/bbs/node3/DOOR.SYS", "mags/"}, Action::kRead, "/bbs/node3/DOOR.SYS", 10, "mags/"},
      {{"m.dat", "--idle", "3", "--door", "d"}, Action::kRead, "d", 3, "m.dat"},
      {{"--door", "d", "--idle=1440"}, Action::kRead, "d", 1440},
      {{"--door"}, Action::kUsageError},
      {{"--door="}, Action::kUsageError},
      {{"--door", "a", "--door", "b"}, Action::kUsageError},
      {{"--door", "d", "--idle", "0"}, Action::kUsageError},
      {{"--door", "d", "--idle", "1441"}, Action::kUsageError},
      {{"--door", "d", "--idle", "-5"}, Action::kUsageError},
      {{"--door", "d", "--idle"}, Action::kUsageError},
      {{"--door", "d", "--idle", "2", "--idle", "3"}, Action::kUsageError},
      {{"--idle", "5"}, Action::kUsageError},
      {{"--door", "d", "--window"}, Action::kUsageError},
      {{"--crt", "--door", "d"}, Action::kUsageError},
      {{"--door", "d", "--show", "=Cover="}, Action::kUsageError},
      {{"--door", "d", "--colours=256"}, Action::kUsageError},
      {{"--door", "d", "--tune", "2"}, Action::kUsageError},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Many rows begin with the same "--door", so the label joins all the arguments; the first one
    // alone would not tell which row failed.
    for (const std::string& a : c.arguments) shown += a + " ";
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::kUsageError) << shown;
    if (c.action != Action::kRead) continue;
    // The table has no display column because every accepted row has --door, and that alone must
    // select kDoor.
    EXPECT_EQ(line.display, CommandLine::Display::kDoor) << shown;
    EXPECT_EQ(line.drop_file, c.drop_file) << shown;
    EXPECT_EQ(line.idle_minutes, c.idle) << shown;
    EXPECT_EQ(line.magazine, c.magazine) << shown;
  }
  // The exact words are pinned for this pair only; the other refused pairs in the table need just
  // some error text.
  EXPECT_EQ(ParseCommandLine({"--door", "d", "--mute"}).error, "--door takes no --mute");
  for (const char* option : {"--door DROPFILE", "--idle MINUTES"}) {
    EXPECT_NE(HelpText("kelmar").find(option), std::string::npos) << option;
  }
}

TEST(CommandLine, RecordTakesAFileForTheTerminalOnly) {
  // The record field does two jobs: a file name means the line is accepted with that file, and
  // nothing means a usage error. The third row shows that the word after --record is taken as its
  // file even when it starts with dashes.
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> record;  // nothing: a usage error
    std::string error = "";
  } cases[] = {
      {{"--record", "visit.cast"}, "visit.cast"},
      {{"--record=v.cast", "--show", "=Cover=", "m.dat"}, "v.cast"},
      {{"m.dat", "--record", "--odd.cast"}, "--odd.cast"},
      {{"--record"}, std::nullopt, "--record needs a FILE.cast to record the session in"},
      {{"--record="}, std::nullopt, "--record needs a FILE.cast to record the session in"},
      {{"--record", "a.cast", "--record", "b.cast"}, std::nullopt, "--record given twice"},
      {{"--record", "a.cast", "--window"}, std::nullopt,
       "--record records the terminal; kelmar-mag record makes a GIF of the window's picture"},
      {{"--crt", "--record", "a.cast"}, std::nullopt,
       "--record records the terminal; kelmar-mag record makes a GIF of the window's picture"},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.record ? CommandLine::Action::kRead : CommandLine::Action::kUsageError) << c.arguments[0];
    // A refused line must come back without a file, even where a good one was read before the
    // conflict, as in "--record a.cast --window".
    EXPECT_EQ(line.record, c.record) << c.arguments[0];
    // The whole text is compared, and an accepted row expects the empty string, so this also
    // covers the check that success leaves no error.
    EXPECT_EQ(line.error, c.error) << c.arguments[0];
  }
  EXPECT_NE(UsageLine("kelmar").find("[--record FILE.cast]"), std::string::npos);
  // The newline in the searched text requires the option to stand on a help line of its own, with
  // nothing after it.
  EXPECT_NE(HelpText("kelmar").find("  --record FILE.cast\n"), std::string::npos);
}

}  // namespace
}  // namespace kelmar
