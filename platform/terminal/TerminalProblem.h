#pragma once
// Whether the terminal front end can run here at all.
#include <optional>
#include <string>

namespace kelmar {

// Nothing if standard input and output are both terminals and $TERM names
// one that can move its cursor (or one terminfo does not know); else a
// one-line message naming what is missing ("standard input is not a
// terminal", "the terminal (TERM=dumb) cannot move its cursor"), without
// the program's name and without a line end. Touches nothing, so main can
// call it first and exit with status 1.
std::optional<std::string> TerminalProblem();

}  // namespace kelmar
