#pragma once
// The #include directives of a source file, read line by line.
#include <string>
#include <string_view>
#include <vector>

namespace kelmar::testing {

struct IncludeLine {
  int line = 0;        // 1 for the first line of the file
  std::string header;  // as written between the quotes or the angle brackets
  bool angled = false; // <header> rather than "header"
};

// Every #include "..." and #include <...> that starts a line (after blanks),
// in order. An include through a macro names no header and is left out.
std::vector<IncludeLine> IncludeLines(std::string_view text);

}  // namespace kelmar::testing
