#pragma once
// Unpacking: any magazine file taken apart into a manifest and section sources.
#include <string>
#include <string_view>
#include <vector>

#include "tools/magtool/MagazinePack.h"

namespace kelmar {

struct UnpackedMagazine {
  std::string manifest;             // the manifest's text
  std::vector<SourceFile> sources;  // name: path relative to the manifest
};

// Every section that a source can hold exactly becomes a section entry with a
// source named after its marker ("=Cover=" gives sections/cover.txt); every
// other line becomes a text entry, and what follows a Ctrl-Z tail entries, so
// that packing the result gives back the same bytes, whatever they were.
UnpackedMagazine UnpackMagazine(std::string_view magazine);

}  // namespace kelmar
