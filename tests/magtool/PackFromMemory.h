#pragma once
// Packs a manifest whose section sources are held in memory, by path.
#include <map>
#include <stdexcept>
#include <string>

#include "magtool/MagazinePack.h"

namespace kelmar {

inline std::string PackFromMemory(const std::string& manifest,
                                  const std::map<std::string, std::string>& sources) {
  return PackMagazine(manifest, "sections.list", [&](const std::string& path) {
    auto it = sources.find(path);
    if (it == sources.end()) throw std::runtime_error("No such file or directory");
    return SourceFile{path, it->second};
  });
}

}  // namespace kelmar
