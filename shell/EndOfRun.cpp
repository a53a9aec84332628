#include "shell/EndOfRun.h"

#include "process/FatalSignals.h"
#include "process/RestoreRegistry.h"
#include "process/ScratchFile.h"

namespace kelmar {

bool LeavesSectionFile(RunEnd end) {
  switch (end) {
    case RunEnd::kNone:
    case RunEnd::kBreakKey:
      return true;
    case RunEnd::kSignal:
    case RunEnd::kWindowClosed:
    case RunEnd::kTerminalLost:
    case RunEnd::kDisplayLost:
    case RunEnd::kFatalSignal:
      return false;
  }
  return true;
}

void ArrangeEndOfRun(const Machine& machine, bool own_directory) {
  SetFatalEndRemovesScratchFile(own_directory || !LeavesSectionFile(RunEnd::kFatalSignal));
  // At the end, not as soon as the end comes: the reader may still open
  // the file before it acts on the break.
  AddRestoreStep([&machine, own_directory] {
    if (own_directory || !LeavesSectionFile(machine.Ended())) RemoveScratchFile();
  });
}

}  // namespace kelmar
