#include "platform/terminal/TerminfoCursor.h"

// terminfo's header defines macros with common names; it stays in this file.
#include <term.h>

namespace kelmar {

CursorAddressing TerminfoCursorAddressing(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != 0) return CursorAddressing::kUnknown;
  char name[] = "cup";
  const char* cup = tigetstr(name);
  const bool addressing = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressing ? CursorAddressing::kYes : CursorAddressing::kNo;
}

}  // namespace kelmar
