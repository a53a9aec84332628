#pragma once
// The board's rules for one visit to the door: the minutes the caller has
// left (from the drop file) and how long they may sit without typing. A
// while before either runs out the caller is warned, once; once it has run
// out, the visit ends. Pure over the times it is given.
#include <cstdint>
#include <optional>

#include "platform/Clock.h"

namespace kelmar {

enum class VisitLimit { kTime, kIdle };

// The door's minute: 60 000 ms, or KELMAR_DOOR_MINUTE_MS where that is a
// whole number from 1 to 60000. The environment variable is for tests
// alone, which run a visit of "minutes" in a fraction of a second; every
// time of the board's rules counts in this minute.
Milliseconds DoorMinute();

class VisitRules {
 public:
  // minutes_left from the start; idle_minutes (at least 1) from the start
  // and from every key after it.
  VisitRules(Milliseconds start, std::int64_t minutes_left, int idle_minutes, Milliseconds minute);

  void KeyTyped(Milliseconds now);

  // The limit whose warning is due by now and was not given yet: the time
  // a minute before its end (at once where less is left), the idle limit
  // a minute before its end, or at its half where it is shorter than two.
  // A key warns of the idle limit afresh next time.
  std::optional<VisitLimit> TakeWarning(Milliseconds now);
  // The limit that has run out by now; the time's first where both have.
  std::optional<VisitLimit> RunOut(Milliseconds now) const;
  // The next moment at which a warning is due or a limit runs out.
  Milliseconds NextMoment() const;

 private:
  Milliseconds IdleWarning() const;

  Milliseconds minute_;
  Milliseconds time_end_;
  Milliseconds time_warning_;
  Milliseconds idle_length_;
  Milliseconds last_key_;
  bool time_warned_ = false;
  bool idle_warned_ = false;
};

}  // namespace kelmar
