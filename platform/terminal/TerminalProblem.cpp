#include "platform/terminal/TerminalProblem.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/terminal/TerminfoCursor.h"

namespace kelmar {

std::optional<std::string> TerminalProblem() {
  const bool input = ::isatty(STDIN_FILENO) == 1;
  const bool output = ::isatty(STDOUT_FILENO) == 1;
  if (!input && !output) return "standard input and standard output are not terminals";
  if (!input) return "standard input is not a terminal";
  if (!output) return "standard output is not a terminal";
  // Every frame moves the cursor: a terminal that cannot would get a flood
  // of sequences it shows as text.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal's cursor cannot be moved";
  if (std::string_view(term) == "dumb" || TerminfoCursorAddressing(STDOUT_FILENO) == CursorAddressing::kNo) {
    return std::string("the terminal (TERM=") + term + ") cannot move its cursor";
  }
  return std::nullopt;
}

}  // namespace kelmar
