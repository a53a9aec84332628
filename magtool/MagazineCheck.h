#pragma once
// The check of a magazine: every fault an author can make that the reader
// would show otherwise than meant, or not at all, each with its place.
#include <string>
#include <string_view>
#include <vector>

#include "magtool/LineFaults.h"
#include "magtool/MagazinePack.h"

namespace kelmar {

struct Finding {
  std::string file;
  int line;    // from 1
  int column;  // from 1
  Severity severity;
  std::string message;
};

// "file:line:column: error: message", the form compilers use.
std::string FormatFinding(const Finding& finding);

// The faults of a magazine file, in file order. Places are the magazine's
// own lines, and each message says which section and which of its lines;
// with `origins` (one per magazine line, as PackMagazine gives them) places
// are the sources' lines instead.
std::vector<Finding> CheckMagazine(std::string_view bytes, const std::string& name,
                                   const std::vector<LineOrigin>* origins = nullptr);

// The faults of a magazine described by a manifest: what stops the packer,
// or else the faults of the packed magazine at the places of its sources.
std::vector<Finding> CheckManifest(std::string_view manifest, const std::string& manifestName,
                                   const SourceReader& readSource);

// Whether any finding is an error.
bool HasErrors(const std::vector<Finding>& findings);

}  // namespace kelmar
