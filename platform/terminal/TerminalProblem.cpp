#include "platform/terminal/TerminalProblem.h"

#include <unistd.h>

namespace kelmar {

std::optional<std::string> TerminalProblem() {
  const bool input = ::isatty(STDIN_FILENO) == 1;
  const bool output = ::isatty(STDOUT_FILENO) == 1;
  if (input && output) return std::nullopt;
  if (!input && !output) return "standard input and standard output are not terminals";
  if (!input) return "standard input is not a terminal";
  return "standard output is not a terminal";
}

}  // namespace kelmar
