#pragma once
// A directory for one run's own files, readable by its owner only.
#include <optional>
#include <string>

namespace kelmar {

// Makes kelmar-XXXXXX (mode 0700) under $XDG_RUNTIME_DIR, else $TMPDIR,
// else /tmp, trying the next place where one fails. The path, or nothing
// with the reason of the last failure in `reason`.
std::optional<std::string> MakePrivateDirectory(std::string& reason);

}  // namespace kelmar
