#pragma once
// The one line a visit leaves in the board's log (the door's standard
// error): the node, the caller's handle, the minutes, and how it ended.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Clock.h"

namespace kelmar {

enum class VisitEnd {
  kGoodbye,      // the caller left through the menu and the goodbye screen
  kTimeUp,       // the minutes left ran out: warned, then the goodbye
  kIdle,         // no key for the idle limit: warned, then the goodbye
  kLostCarrier,  // the connection closed or broke, or SIGHUP came
  kSignal,       // SIGINT, SIGTERM or SIGQUIT
  kBreak,        // the break, other than by a signal
  kError,        // a run-time error, whose number is the status, or another failure (status 1)
};

struct VisitRecord {
  std::optional<std::int64_t> node;  // DORINFO1.DEF names none
  std::string handle;                // as the drop file has it, any bytes
  std::int64_t minutes_left = 0;     // what the drop file gave
  Milliseconds stayed = 0;
  Milliseconds minute = 60'000;
  VisitEnd end = VisitEnd::kGoodbye;
  int status = 0;                    // the exit status
};

// "node 3, handle \"Zed\", 2 of 30 minutes, goodbye (exit 0)": the
// handle's bytes quoted (\xHH outside printable ASCII, so nothing from the
// drop file reaches the log raw), the minutes stayed counted as begun.
std::string VisitLogLine(const VisitRecord& visit);

}  // namespace kelmar
