#pragma once
// A visit of the reader, scripted by keys: the whole reader on the headless
// front end, on the virtual clock and silent, so that it takes a moment
// whatever its length and shows the same screens every time. It ends when
// the reader ends, or, where the keys run out first, as long after the
// last key as the script says (once the reader waits for the next).
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/headless/KeyScript.h"
#include "vga/TextScreen.h"

namespace kelmar {

struct VisitPlan {
  std::string magazine;             // the magazine file's path
  KeyScript keys;
  std::optional<std::string> show;  // only this section, as the reader's --show shows it
  TimeOfDay time_of_day;            // what the reader's clock of the day says at the start
};

struct ScriptedVisit {
  std::vector<TextScreen> screens;  // every screen presented; times from the adapter's start
  Milliseconds end = 0;             // when the visit ended
  bool keys_ran_out = false;        // the reader was still waiting for a key
};

// Runs the visit. The reader's section file goes into a directory made
// for the run and removed at its end. Throws std::runtime_error when the
// reader ends with an error, with its report.
ScriptedVisit RunScriptedVisit(const VisitPlan& plan);

}  // namespace kelmar
