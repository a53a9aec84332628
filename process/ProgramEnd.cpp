/*
 * Ends the program through replaceable hooks, which live, like the end notes, in function-local
 * statics built at first use. EndProgram runs the restore steps before it writes, so that the text
 * comes out after they have undone their changes. Then it passes the report, the explanation and
 * the collected notes to the hooks, with exit last.
 */
#include "process/ProgramEnd.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "process/RestoreRegistry.h"

namespace kelmar {

namespace {

// A write may take only part of the text: with 4 of 10 bytes taken, the loop goes on with the
// other 6.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report to
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

ProgramEndHooks& Hooks() {
  static ProgramEndHooks hooks{[](std::string_view text) { WriteAll(STDOUT_FILENO, text); },
                               [](int status) { std::exit(status); },
                               [](std::string_view text) { WriteAll(STDERR_FILENO, text); }};
  return hooks;
}

std::vector<std::string>& EndNotes() {
  static std::vector<std::string> notes;
  return notes;
}

}  // namespace

void AddEndNote(std::string line) { EndNotes().push_back(std::move(line)); }

void EndProgram(int status, std::string_view report, std::string_view explanation) {
  RunRestoreSteps();
  if (!report.empty()) Hooks().write_report(report);
  // Taken out before writing, so that an exit hook that throws leaves no old notes for the next
  // end.
  std::vector<std::string> lines = std::move(EndNotes());
  EndNotes().clear();
  if (!explanation.empty()) lines.insert(lines.begin(), std::string(explanation));
  if (Hooks().write_explanation) {
    for (const std::string& line : lines) Hooks().write_explanation(std::string(kProgramName) + ": " + line + "\n");
  }
  Hooks().exit(status);
  std::abort();  // an exit hook that returns is a fault of its own
}

ScopedProgramEndHooks::ScopedProgramEndHooks(ProgramEndHooks hooks)
    : previous_(std::exchange(Hooks(), std::move(hooks))) {}

ScopedProgramEndHooks::~ScopedProgramEndHooks() { Hooks() = std::move(previous_); }

// The hooks refer to the caller's strings, which must outlive them.
ProgramEndHooks CapturingHooks(std::string& report, std::string* explanation) {
  ProgramEndHooks hooks{[&report](std::string_view text) { report.append(text); },
                        [](int status) { throw ProgramExit{status}; },
                        {}};
  if (explanation) hooks.write_explanation = [explanation](std::string_view text) { explanation->append(text); };
  return hooks;
}

}  // namespace kelmar
