#pragma once
// What opens a section: a line "=", a name of one character or more, "=".
// "=End=" is the one such line that opens none: it ends every section.
#include <string_view>

#include "shell/MagazineFiles.h"

namespace kelmar {

inline bool IsSectionMarker(std::string_view text) {
  return text.size() >= 3 && text.front() == '=' && text.back() == '=' && text != kEndMarker;
}

}  // namespace kelmar
