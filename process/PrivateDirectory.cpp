/*
 * Tries the places in order and returns the first directory mkdtemp can make, keeping the latest
 * failure as the reason.
 */
#include "process/PrivateDirectory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kelmar {

std::optional<std::string> MakePrivateDirectory(std::string& reason) {
  std::vector<std::string> places;
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset; it would otherwise give /kelmar-XXXXXX, in the root.
    if (value && *value) places.emplace_back(value);
  }
  places.emplace_back("/tmp");
  reason = "no place to make it";
  for (const std::string& place : places) {
    std::string path = place + (place.ends_with('/') ? "" : "/") + "kelmar-XXXXXX";
    if (::mkdtemp(path.data())) return path;
    reason = place + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

}  // namespace kelmar
