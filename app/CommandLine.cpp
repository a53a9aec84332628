#include "app/CommandLine.h"

namespace kelmar {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == "--help") return {CommandLine::Action::kHelp, {}};
  if (arguments.size() == 1 && arguments[0] == "--version") return {CommandLine::Action::kVersion, {}};
  const std::string& first = arguments[0];
  if (first == "--help" || first == "--version") {
    return {CommandLine::Action::kUsageError, first + " takes no further arguments"};
  }
  if (first.starts_with("-")) return {CommandLine::Action::kUsageError, "unknown option '" + first + "'"};
  return {CommandLine::Action::kUsageError, "unexpected argument '" + first + "'"};
}

std::string UsageLine(const std::string& program) { return "usage: " + program + " [--help | --version]\n"; }

std::string HelpText(const std::string& program) {
  return UsageLine(program) +
         "\n"
         "Reads the electronic magazine kelmar.dat in the current directory: the\n"
         "cover, then a menu of its articles over a painted background, with one of\n"
         "five FM tunes playing. Needs a terminal of at least 80x25 characters.\n"
         "\n"
         "Menu:   Up/Down (or H/P) move, Enter opens, Q, q, Esc or PgDn quit.\n"
         "Pager:  Up/Down, Left/Right, PgUp/PgDn, Home/End move; Q, q, Esc or\n"
         "        Enter go back.\n"
         "\n"
         "The reader copies each screen into the file $$$$$$$$.$$$ in the current\n"
         "directory while it shows it, and removes that file when it ends.\n"
         "\n"
         "Exit status: 0 after a normal end, 255 after a break, otherwise the\n"
         "number of the run-time error it reports.\n"
         "\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n";
}

std::string VersionText() { return "kelmar " KELMAR_VERSION "\n"; }

}  // namespace kelmar
