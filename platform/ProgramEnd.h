#pragma once
// The one way the program ends: undo what was taken, report, exit.
#include <functional>
#include <string_view>

namespace kelmar {

// Runs the restore steps, writes the report (if any) to standard output,
// then exits with the status.
[[noreturn]] void EndProgram(int status, std::string_view report);

// Where the report goes and how the process ends. Tests replace both, so
// that a whole run ends in an exception instead of the process's end.
struct ProgramEndHooks {
  std::function<void(std::string_view)> write_report;
  std::function<void(int)> exit;  // must not return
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

// Hooks that collect the report into a string and throw ProgramExit.
ProgramEndHooks CapturingHooks(std::string& report);

}  // namespace kelmar
