#pragma once
// The one way the program ends: undo what was taken, report, exit.
#include <functional>
#include <string>
#include <string_view>

#include "process/ProgramName.h"

namespace kelmar {

// Runs the restore steps, writes the report (if any) to standard output,
// then the explanation (if any) as "kelmar: <explanation>" and a line end
// on standard error, then exits with the status.
[[noreturn]] void EndProgram(int status, std::string_view report, std::string_view explanation = {});

// A line for standard error, written (as "kelmar: <line>") after the report
// and the explanation at whatever end comes; for what the user should know
// but that does not stop the program.
void AddEndNote(std::string line);

// Where the report and the explanation go and how the process ends. Tests
// replace them, so that a whole run ends in an exception instead of the
// process's end.
struct ProgramEndHooks {
  std::function<void(std::string_view)> write_report;
  std::function<void(int)> exit;  // must not return
  std::function<void(std::string_view)> write_explanation;  // empty: dropped
};

// Thrown by the hooks that tests install.
struct ProgramExit {
  int status;
};

// Installs hooks for the lifetime of the object; the previous ones come back
// afterwards.
class ScopedProgramEndHooks {
 public:
  explicit ScopedProgramEndHooks(ProgramEndHooks hooks);
  ~ScopedProgramEndHooks();
  ScopedProgramEndHooks(const ScopedProgramEndHooks&) = delete;
  ScopedProgramEndHooks& operator=(const ScopedProgramEndHooks&) = delete;

 private:
  ProgramEndHooks previous_;
};

// Hooks that collect the report (and the explanation's line, where asked)
// into strings and throw ProgramExit.
ProgramEndHooks CapturingHooks(std::string& report, std::string* explanation = nullptr);

}  // namespace kelmar
