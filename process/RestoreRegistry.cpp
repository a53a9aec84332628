#include "process/RestoreRegistry.h"

#include <utility>
#include <vector>

namespace kelmar {

namespace {

struct Entry {
  RestoreId id;
  std::function<void()> step;
};

std::vector<Entry>& Steps() {
  static std::vector<Entry> steps;
  return steps;
}

RestoreId next_id = 1;

}  // namespace

RestoreId AddRestoreStep(std::function<void()> step) {
  Steps().push_back({next_id, std::move(step)});
  return next_id++;
}

void RemoveRestoreStep(RestoreId id) {
  auto& steps = Steps();
  for (auto it = steps.begin(); it != steps.end(); ++it) {
    if (it->id == id) {
      steps.erase(it);
      return;
    }
  }
}

void RunRestoreSteps() {
  auto& steps = Steps();
  while (!steps.empty()) {
    // Take the step out before running it, so that it runs only once even
    // if it ends the program itself.
    std::function<void()> step = std::move(steps.back().step);
    steps.pop_back();
    if (step) step();
  }
}

int RestoreStepCount() { return static_cast<int>(Steps().size()); }

}  // namespace kelmar
