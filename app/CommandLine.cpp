#include "app/CommandLine.h"

#include <utility>

#include "app/BuildVersion.h"

namespace kelmar {

namespace {

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1 && arguments[0] == "--help") return {CommandLine::Action::kHelp, {}, {}};
  if (arguments.size() == 1 && arguments[0] == "--version") return {CommandLine::Action::kVersion, {}, {}};
  bool window = false, crt = false;
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "--version") {
      return UsageError(argument + " takes no further arguments");
    }
    bool* seen = argument == "--window" ? &window : argument == "--crt" ? &crt : nullptr;
    if (seen) {
      if (*seen) return UsageError(argument + " given twice");
      *seen = true;
      continue;
    }
    if (argument.starts_with("-")) return UsageError("unknown option '" + argument + "'");
    return UsageError("unexpected argument '" + argument + "'");
  }
  CommandLine line;
  if (crt) {
    line.display = CommandLine::Display::kCrtWindow;
  } else if (window) {
    line.display = CommandLine::Display::kWindow;
  }
  return line;
}

std::string UsageLine(const std::string& program) {
  return "usage: " + program + " [--window] [--crt] | --help | --version\n";
}

std::string HelpText(const std::string& program) {
  return UsageLine(program) +
         "\n"
         "Reads the electronic magazine kelmar.dat in the current directory: the\n"
         "cover, then a menu of its articles over a painted background, with one of\n"
         "five FM tunes playing. In a terminal it needs at least 80x25 characters;\n"
         "in a window it shows a VGA text screen of 720x400 pixels.\n"
         "\n"
         "Menu:   Up/Down (or H/P) move, Enter opens, Q, q, Esc or PgDn quit.\n"
         "Pager:  Up/Down, Left/Right, PgUp/PgDn, Home/End move; Q, q, Esc or\n"
         "        Enter go back.\n"
         "Window: Alt+Enter toggles full screen; Ctrl+Pause or closing the window\n"
         "        breaks off.\n"
         "\n"
         "The reader copies each screen into the file $$$$$$$$.$$$ in the current\n"
         "directory while it shows it, and removes that file when it ends.\n"
         "\n"
         "Exit status: 0 after a normal end, 255 after a break, otherwise the\n"
         "number of the run-time error it reports.\n"
         "\n"
         "  --window   show the reader in a window of its own, scaled by whole\n"
         "             factors so that every pixel stays square and sharp\n"
         "  --crt      show it in a window in the 4:3 shape of a CRT monitor\n"
         "             (implies --window)\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n";
}

std::string VersionText() { return "kelmar " KELMAR_VERSION "\n"; }

}  // namespace kelmar
