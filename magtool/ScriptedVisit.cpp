#include "magtool/ScriptedVisit.h"

#include <memory>
#include <stdexcept>

#include "platform/Machine.h"
#include "platform/MusicPlayer.h"
#include "platform/headless/HeadlessFrontEnd.h"
#include "process/PrivateDirectory.h"
#include "process/ProgramEnd.h"
#include "process/RestoreRegistry.h"
#include "shell/MagazineFiles.h"
#include "shell/ProgramFlow.h"

namespace kelmar {

ScriptedVisit RunScriptedVisit(const VisitPlan& plan) {
  std::string reason;
  const std::optional<std::string> directory = MakePrivateDirectory(reason);
  if (!directory) throw std::runtime_error("cannot make a private directory: " + reason);
  ReaderSettings settings;
  settings.magazine = plan.magazine;
  settings.section_file = *directory + "/" + kSectionFileName;
  settings.own_directory = *directory;
  settings.show = plan.show;

  VirtualClock clock(0, plan.time_of_day);
  std::vector<ScriptStep> steps = plan.keys.steps;
  // Where the keys run out, the visit ends as a person ends the reader
  // when they are done: by the break key, when the reader waits for the
  // key that never comes. What the reader shows after it is not recorded.
  ScriptStep done = Break();
  done.pause = plan.keys.tail;
  struct Stop {
    Milliseconds time;
    std::size_t screens;  // those shown before it
  };
  std::optional<Stop> stopped;
  const HeadlessFrontEnd* front_end_seen = nullptr;
  done.on_deliver = [&] { stopped = Stop{clock.Now(), front_end_seen->Frames().size()}; };
  steps.push_back(std::move(done));
  HeadlessFrontEnd front_end(clock, std::move(steps));
  front_end_seen = &front_end;

  std::string report, explanation;
  int status = 0;
  {
    const ScopedProgramEndHooks hooks(CapturingHooks(report, &explanation));
    Machine machine(front_end);
    try {
      RunReader(machine, [] { return std::make_unique<SilentMusicPlayer>(); }, settings);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
  }
  ScriptedVisit visit;
  const std::vector<TextScreen>& screens = front_end.Frames();
  if (stopped) {
    visit.keys_ran_out = true;
    visit.end = stopped->time;
    visit.screens.assign(screens.begin(), screens.begin() + static_cast<std::ptrdiff_t>(stopped->screens));
    return visit;
  }
  if (status != 0) {
    // The reader's report and its lines for standard error, as one line.
    std::string why;
    for (const char c : report + explanation) {
      if (c == '\r') continue;
      if (c != '\n') {
        why += c;
      } else if (!why.empty() && !why.ends_with("; ")) {
        why += "; ";
      }
    }
    if (why.ends_with("; ")) why.resize(why.size() - 2);
    throw std::runtime_error("the reader ended with status " + std::to_string(status) +
                             (why.empty() ? std::string() : ": " + why));
  }
  visit.end = clock.Now();
  visit.screens = screens;
  return visit;
}

}  // namespace kelmar
