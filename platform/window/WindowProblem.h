#pragma once
// Why the window front end cannot start: no display, no window, no font.
// The message is for the person who ran the program.
#include <stdexcept>

namespace kelmar {

class WindowProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelmar
