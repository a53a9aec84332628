/*
 * Builds a visit's log line from its record, with EndWords putting the way it ended into words.
 */
#include "platform/door/VisitLog.h"

#include "process/QuotedBytes.h"

namespace kelmar {

namespace {

std::string EndWords(VisitEnd end, int status) {
  switch (end) {
    case VisitEnd::kGoodbye: return "goodbye";
    case VisitEnd::kTimeUp: return "time up";
    case VisitEnd::kIdle: return "idle too long";
    case VisitEnd::kLostCarrier: return "lost carrier";
    case VisitEnd::kSignal: return "ended by a signal";
    case VisitEnd::kBreak: return "break";
    // Status 1 stands for a failure without a number of its own, so it reads "error", while 200
    // reads "run-time error 200".
    case VisitEnd::kError: return status >= 2 ? "run-time error " + std::to_string(status) : "error";
  }
  return "";
}

}  // namespace

std::string VisitLogLine(const VisitRecord& visit) {
  // Rounds up: with a minute of 60000, a stay of 60000 counts as 1 and 60001 as 2. A minute of 0
  // would divide by zero, so it gives 0.
  const Milliseconds minutes = visit.minute > 0 ? (visit.stayed + visit.minute - 1) / visit.minute : 0;
  std::string line = "node ";
  line += visit.node ? std::to_string(*visit.node) : "unknown";
  line += ", handle " + QuoteBytes(visit.handle);
  line += ", " + std::to_string(minutes) + " of " + std::to_string(visit.minutes_left) + " minutes, ";
  line += EndWords(visit.end, visit.status);
  line += " (exit " + std::to_string(visit.status) + ")";
  return line;
}

}  // namespace kelmar
