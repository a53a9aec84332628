#pragma once
// What `kelmar-mag pad` does to the files it is given: a section source has
// every line padded (ArticlePadding.h) and nothing else changed, byte for
// byte; a manifest stands for the sources of every article it lists, and
// not for the art screens (drawn once on a cleared screen, they need no
// padding) nor the contents (menu entries, not lines on a page).
#include <string>
#include <string_view>
#include <vector>

#include "magtool/Manifest.h"
#include "magtool/PlaceList.h"

namespace kelmar {

struct PaddedSource {
  std::string text;
  int padded = 0;     // how many lines were padded
  PlaceList short_of;  // the numbers of the lines that still end before column 79
};

// Throws SourceError for text that is no section source (not UTF-8, a
// character outside code page 437, CR).
PaddedSource PadSource(std::string_view text, const std::string& name);

// The sources of a manifest's articles, as its entries name them (relative
// to it), each once, in order.
std::vector<std::string> ArticleSources(const std::vector<ManifestEntry>& entries);

}  // namespace kelmar
