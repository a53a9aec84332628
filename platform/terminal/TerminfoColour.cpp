#include "platform/terminal/TerminfoColour.h"

// terminfo's header defines macros with common names; it stays in this file.
#include <term.h>

namespace kelmar {

bool TerminfoHasRgb(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != 0) return false;  // no entry: no promise
  const bool rgb = tigetflag("RGB") == 1;
  del_curterm(cur_term);
  return rgb;
}

}  // namespace kelmar
