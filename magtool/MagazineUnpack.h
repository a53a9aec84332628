#pragma once
// Unpacking: any magazine file taken apart into a manifest and section sources.
#include <string>
#include <string_view>
#include <vector>

#include "magtool/MagazinePack.h"

namespace kelmar {

// Where an unpacking goes, piece by piece and in file order, so that a large
// magazine never has to be held twice: the manifest's text, and the text of
// each source after the source is begun.
class UnpackOutput {
 public:
  virtual ~UnpackOutput() = default;
  virtual void Manifest(std::string_view text) = 0;
  // name: the source's path relative to the manifest.
  virtual void BeginSource(const std::string& name) = 0;
  // More of the source begun last.
  virtual void Source(std::string_view text) = 0;
};

// Every section that a source can hold exactly becomes a section entry with a
// source named after its marker ("=Cover=" gives sections/cover.txt); every
// other line becomes a text entry, and what follows a Ctrl-Z tail entries, so
// that packing the result gives back the same bytes, whatever they were.
void UnpackMagazine(std::string_view magazine, UnpackOutput& out);

struct UnpackedMagazine {
  std::string manifest;             // the manifest's text
  std::vector<SourceFile> sources;  // name: path relative to the manifest
};

// The same, held in memory.
UnpackedMagazine UnpackMagazine(std::string_view magazine);

}  // namespace kelmar
