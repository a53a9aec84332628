/*
 * Notes what a variable held before its first change and restores it in the destructor. Set and
 * Unset call Save first, since afterwards the old value is gone.
 */
#include "tests/support/ScopedEnvironment.h"

#include <stdlib.h>

#include <algorithm>

namespace kelmar::testing {

ScopedEnvironment::~ScopedEnvironment() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    // An empty optional means the variable did not exist, which is not the same as an empty value.
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
  Save(name);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
  Save(name);
  ::unsetenv(name.c_str());
}

void ScopedEnvironment::Save(const std::string& name) {
  // Only the first value counts: that is the one from before the test.
  const bool known = std::any_of(saved_.begin(), saved_.end(),
                                 [&](const auto& entry) { return entry.first == name; });
  if (known) return;
  const char* value = ::getenv(name.c_str());
  // Copied, since changing the variable may invalidate getenv's pointer.
  saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

}  // namespace kelmar::testing
