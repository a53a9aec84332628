/*
 * Ends the process through one shared pair of replaceable hooks, after the restore steps have run,
 * so the report is written only once they are done.
 */
#include "platform/ProgramEnd.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/RestoreRegistry.h"

namespace kelmar {

namespace {

void WriteToStandardOutput(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report to
    // A write may take only part: if 5 of 12 bytes go out, the next round sends the other 7.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

ProgramEndHooks& Hooks() {
  static ProgramEndHooks hooks{WriteToStandardOutput, [](int status) { std::exit(status); }};
  return hooks;
}

}  // namespace

void EndProgram(int status, std::string_view report) {
  RunRestoreSteps();
  if (!report.empty()) Hooks().write_report(report);
  Hooks().exit(status);
  std::abort();  // an exit hook that returns is a fault of its own
}

// Nested scopes must end in reverse order, since each puts back the pair it found.
ScopedProgramEndHooks::ScopedProgramEndHooks(ProgramEndHooks hooks)
    : previous_(std::exchange(Hooks(), std::move(hooks))) {}

ScopedProgramEndHooks::~ScopedProgramEndHooks() { Hooks() = std::move(previous_); }

// The report is captured by reference, so the string must outlive the hooks; the throw leaves
// EndProgram before its abort.
ProgramEndHooks CapturingHooks(std::string& report) {
  return {[&report](std::string_view text) { report.append(text); },
          [](int status) { throw ProgramExit{status}; }};
}

}  // namespace kelmar
