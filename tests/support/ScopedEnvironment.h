#pragma once
// Environment variables a test sets for itself: when the object goes, every
// variable it touched gets back its value from before, or is gone again if
// there was none, so the tests after it see the environment they began with.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelmar::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);

 private:
  void Save(const std::string& name);

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace kelmar::testing
