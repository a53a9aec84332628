#pragma once
// Packing: the magazine file built from its manifest and section sources.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

// A section source as the packer gets it: the name to show in messages, and its text.
struct SourceFile {
  std::string name;
  std::string text;
};

// Where a line of a packed magazine came from: a manifest line or a line of
// a section source.
struct LineOrigin {
  std::string file;
  int line;
};

// Gives the section source at a path relative to the manifest; throws
// std::runtime_error, its message the reason, when there is none.
using SourceReader = std::function<SourceFile(const std::string& path)>;

// The bytes of the magazine file that the manifest describes. Throws
// SourceError for the first fault in the manifest or in a source: a character
// code page 437 does not have, a source line that would end its section
// ("=End=") or its line or the text (the glyphs of 0Dh and 1Ah), a source
// that cannot be read. With `origins`, it is given where each line of the
// magazine came from, in order.
std::string PackMagazine(std::string_view manifest, const std::string& manifestName,
                         const SourceReader& readSource, std::vector<LineOrigin>* origins = nullptr);


}  // namespace kelmar
