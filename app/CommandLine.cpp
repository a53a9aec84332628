/*
 * Turns the program's arguments into one CommandLine value and composes the texts for help,
 * version and usage errors. ParseCommandLine walks the arguments once from left to right, leaving
 * values to small helpers, and returns at the first thing it refuses. Rules about which options go
 * together wait until the walk is over, because options may come in any order. Nothing here
 * prints, opens a file or ends the program: main acts on the action and display it gets back.
 */
#include "app/CommandLine.h"

#include <utility>

#include "app/BuildVersion.h"

namespace kelmar {

namespace {

// Starts from a fresh CommandLine, so nothing parsed before the error goes along with it. The text
// carries neither program name nor newline, since main adds both.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

std::optional<int> IdleMinutes(const std::string& text) {
  // At most four digits get through, so std::stoi can neither throw nor overflow. Leading zeros
  // count towards the four: "0090" gives 90, "00010" is refused, and "1441" passes here but fails
  // the range test below.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int minutes = std::stoi(text);
  if (minutes < 1 || minutes > kMostIdleMinutes) return std::nullopt;
  return minutes;
}

// The value of "--name VALUE" or "--name=VALUE" at arguments[i] (moving i
// past a separate value); nothing where the argument is no such option.
// missing: the option came last, without its value.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       const std::string& name, bool& missing) {
  const std::string& argument = arguments[i];
  if (argument == name) {
    missing = i + 1 == arguments.size();
    // A missing value comes back as an empty string, not as nullopt, so that the caller still
    // enters the branch of this option. A separate value is taken whatever it looks like: "--door
    // --idle" makes "--idle" the drop file.
    return missing ? std::string() : arguments[++i];
  }
  if (argument.starts_with(name + "=")) return argument.substr(name.size() + 1);
  return std::nullopt;
}

std::optional<int> TuneNumber(const std::string& text) {
  // One character from '1' to '5', so "05" and "3 " are both refused. The usage messages and
  // HelpText spell the 5 out and have to follow any change of kTuneCount.
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kTuneCount) return std::nullopt;
  return text[0] - '0';
}

}  // namespace

// Expects the arguments without the program's own name, as main passes them. With none at all the
// loop does not run and the defaults stand: kRead in the terminal.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  using Action = CommandLine::Action;
  // Help and version are answered only as the sole argument. Beside others they go through the
  // loop, where "--help" is refused as an option but can still be the value of --show or, after
  // "--", the name of a magazine.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    CommandLine line;
    line.action = Action::kHelp;
    return line;
  }
  if (arguments.size() == 1 && (arguments[0] == "--version" || arguments[0] == "-V")) {
    CommandLine line;
    line.action = Action::kVersion;
    return line;
  }
  CommandLine line;
  // window and crt are settled into line.display only after the loop. idle records that --idle was
  // given, which idle_minutes cannot tell: "--idle 10" leaves it at its default.
  bool window = false, crt = false, options_end = false, idle = false;
  // The first option that a door does not take.
  std::string not_for_a_door;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" counts as a magazine name, and so does everything after "--", even with a leading
    // dash. An empty argument is sent in here too, to get its own message.
    if (options_end || argument.empty() || argument[0] != '-' || argument == "-") {
      if (line.magazine) return UsageError("more than one magazine given: '" + argument + "'");
      if (argument.empty()) return UsageError("an empty magazine name");
      line.magazine = argument;
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    if (argument == "--help" || argument == "-h" || argument == "--version" || argument == "-V") {
      return UsageError(argument + " takes no further arguments");
    }
    bool missing = false;
    // Both OptionValue calls come before not_for_a_door is set, since --door and --idle are the
    // two options a door accepts. A call that matches moves i, but argument stays bound to the
    // option itself.
    if (auto value = OptionValue(arguments, i, "--door", missing)) {
      if (line.drop_file) return UsageError("--door given twice");
      if (missing || value->empty()) return UsageError("--door needs the drop file the board wrote");
      line.drop_file = *value;
      continue;
    }
    if (auto value = OptionValue(arguments, i, "--idle", missing)) {
      if (idle) return UsageError("--idle given twice");
      // Needs no look at missing: an option without its value yields "", which IdleMinutes
      // refuses.
      const std::optional<int> minutes = IdleMinutes(*value);
      if (!minutes) {
        return UsageError("--idle takes the minutes from 1 to " + std::to_string(kMostIdleMinutes) + ", not '" +
                          *value + "'");
      }
      idle = true;
      line.idle_minutes = *minutes;
      continue;
    }
    // Every option that gets this far is one a door refuses, but --door may still follow, so the
    // name is only noted. It is cut at '=' for the message: "--tune=3" is kept as "--tune".
    if (not_for_a_door.empty()) not_for_a_door = argument.substr(0, argument.find('='));
    if (argument == "--tune" || argument.starts_with("--tune=")) {
      // Kept apart from line.tune, which is empty after a failed conversion, so that the message
      // can quote what was given.
      std::string value;
      if (argument == "--tune") {
        if (i + 1 == arguments.size()) return UsageError("--tune needs a number from 1 to 5");
        value = arguments[++i];
      } else {
        value = argument.substr(7);
      }
      // A bad number returns at once, so a tune already set here can only come from an earlier
      // valid --tune.
      if (line.tune) return UsageError("--tune given twice");
      line.tune = TuneNumber(value);
      if (!line.tune) return UsageError("--tune takes a number from 1 to 5, not '" + value + "'");
      continue;
    }
    if (argument == "--show" || argument.starts_with("--show=")) {
      if (line.show) return UsageError("--show given twice");
      if (argument == "--show") {
        if (i + 1 == arguments.size()) return UsageError("--show needs the marker of a section, as in =Cover=");
        line.show = arguments[++i];
      } else {
        line.show = argument.substr(7);
      }
      // Catches both "--show=" and a separate empty argument.
      if (line.show->empty()) return UsageError("--show needs the marker of a section, as in =Cover=");
      continue;
    }
    if (argument == "--record" || argument.starts_with("--record=")) {
      if (line.record) return UsageError("--record given twice");
      if (argument == "--record") {
        if (i + 1 == arguments.size()) return UsageError("--record needs a FILE.cast to record the session in");
        line.record = arguments[++i];
      } else {
        line.record = argument.substr(9);
      }
      if (line.record->empty()) return UsageError("--record needs a FILE.cast to record the session in");
      continue;
    }
    // Only the form with '=' exists; a bare "--colours" ends as an unknown option below.
    if (argument.starts_with("--colours=")) {
      if (line.colours) return UsageError("--colours given twice");
      line.colours = argument.substr(10);
      // main dereferences the result of ParseColourRequest without testing it, so each word
      // accepted here must be one that function knows.
      if (*line.colours != "palette" && *line.colours != "truecolor" && *line.colours != "256") {
        return UsageError("--colours takes palette, truecolor or 256, not '" + *line.colours + "'");
      }
      continue;
    }
    // The flags without a value share one test for repeats through this pointer. Whole arguments
    // are compared, so "--mute=1" is unknown. --mute sets its field directly, as no later rule
    // depends on it.
    bool* seen = argument == "--window" ? &window
                 : argument == "--crt"  ? &crt
                 : argument == "--mute" ? &line.mute
                                        : nullptr;
    if (!seen) return UsageError("unknown option '" + argument + "'");
    if (*seen) return UsageError(argument + " given twice");
    *seen = true;
  }
  // Stands before the door's own test, so --record with --door gets this message and not "--door
  // takes no --record".
  if (line.record && (window || crt || line.drop_file)) {
    return UsageError("--record records the terminal; kelmar-mag record makes a GIF of the window's picture");
  }
  if (line.drop_file) {
    if (!not_for_a_door.empty()) return UsageError("--door takes no " + not_for_a_door);
    line.display = CommandLine::Display::kDoor;
  } else if (idle) {
    return UsageError("--idle is for --door");
  } else if (crt) {
    line.display = CommandLine::Display::kCrtWindow;
  } else if (window) {
    line.display = CommandLine::Display::kWindow;
  }
  return line;
}

// The second line is padded by the length of program, so that [MAGAZINE] lines up under the first
// option whatever the name: for "kelmar" that is 7 + 6 spaces and the one before the bracket.
std::string UsageLine(const std::string& program) {
  return "usage: " + program + " [--window] [--crt] [--mute] [--tune N] [--show MARKER] [--record FILE.cast]\n"
         "       " + std::string(program.size(), ' ') + " [MAGAZINE]\n"
         "       " + program + " --door DROPFILE [--idle MINUTES] [MAGAZINE]\n"
         "       " + program + " --help | --version\n";
}

// The numbers in this text are typed in, not derived: the tunes 1 to 5, the default of 10 minutes
// and the status 64 repeat kTuneCount, kDefaultIdleMinutes and kUsageStatus, and must change with
// them.
std::string HelpText(const std::string& program) {
  return UsageLine(program) +
         "\n"
         "Reads an electronic magazine: the cover, then a menu of its articles over\n"
         "a painted background, with one of five FM tunes playing. In a terminal it\n"
         "needs at least 80x24 characters; in a window it shows a VGA text screen of\n"
         "720x400 pixels.\n"
         "\n"
         "Without MAGAZINE it reads kelmar.dat in the current directory and copies\n"
         "each screen into the file $$$$$$$$.$$$ there while it shows it, removing\n"
         "that file when it ends (the break key and a run-time error leave it, as\n"
         "they always did). MAGAZINE is a magazine file of any name,\n"
         "or a directory holding kelmar.dat; the screens are then copied into a\n"
         "private directory made for the run (under $XDG_RUNTIME_DIR, $TMPDIR or\n"
         "/tmp) and removed at every end, so nothing is written beside the magazine.\n"
         "\n"
         "Menu:   Up/Down (or H/P) move, Enter opens, Q, q, Esc or PgDn quit.\n"
         "Pager:  Up/Down, Left/Right, PgUp/PgDn, Home/End move; Q, q, Esc or\n"
         "        Enter go back.\n"
         "Window: Alt+Enter toggles full screen; Ctrl+F5 saves the screen as\n"
         "        kelmar-NNN.png (in $XDG_PICTURES_DIR or the current directory);\n"
         "        Ctrl+Pause or closing the window breaks off.\n"
         "\n"
         "Exit status: 0 after a normal end, 255 after a break, 64 for a usage\n"
         "error, 1 when the terminal or the display cannot be used (or a door's\n"
         "caller is lost, or its drop file refused), otherwise the number of the\n"
         "run-time error it reports.\n"
         "\n"
         "  --window      show the reader in a window of its own, scaled by whole\n"
         "                factors so that every pixel stays square and sharp\n"
         "  --crt         show it in a window in the 4:3 shape of a CRT monitor\n"
         "                (implies --window)\n"
         "  --mute        play no music and open no audio device\n"
         "  --tune N      play tune N (1 to 5) instead of the one chosen by the time\n"
         "  --show MARKER show only the section MARKER (such as =Cover=) in the pager,\n"
         "                with its fades, then end: a preview while writing\n"
         "  --record FILE.cast\n"
         "                write the session in the terminal as an asciicast (asciinema's\n"
         "                format) while you read: the screens in 24-bit colour on the\n"
         "                reader's clock, no keys; it plays up to any moment it stops\n"
         "  --colours=MODE palette, truecolor or 256: how the terminal is given colours\n"
         "                (default: palette where it answers for its palette, as does\n"
         "                KELMAR_COLOURS)\n"
         "  --door DROPFILE run as a BBS door for the caller that the board's drop\n"
         "                file (DOOR32.SYS, DOOR.SYS or DORINFO1.DEF) names: code page\n"
         "                437 over telnet or standard I/O, no music, the caller's\n"
         "                minutes kept; see docs/door.md\n"
         "  --idle MINUTES with --door: the goodbye after this long without a key\n"
         "                (default 10)\n"
         "  -h, --help    show this text and exit\n"
         "  -V, --version show the version and exit\n";
}

// KELMAR_VERSION has to be a macro for a string literal, because the compiler joins the three
// pieces into one.
std::string VersionText() { return "kelmar " KELMAR_VERSION "\n"; }

}  // namespace kelmar
