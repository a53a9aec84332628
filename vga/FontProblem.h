#pragma once
// Why the VGA font cannot be used: its file is missing, unreadable or not
// the font. The message is for the person who ran the program.
#include <stdexcept>

namespace kelmar {

class FontProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelmar
