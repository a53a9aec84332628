#pragma once
// The C++ source that builds the tunes into the program: one constant array
// per module and the SongTable of spans over them.
#include <string>
#include <vector>

#include "tunes/builder/HscSource.h"

namespace kelmar::hsc {

// Each array holds the module and its trailing zeros; each span covers the
// module alone.
std::string SongTableSource(const std::vector<Song>& songs);

}  // namespace kelmar::hsc
