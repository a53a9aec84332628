#pragma once
// Time for the emulated PC: monotonic milliseconds and the time of day.
#include <cstdint>

namespace kelmar {

using Milliseconds = std::int64_t;

struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Milliseconds Now() const = 0;
  virtual TimeOfDay LocalTime() const = 0;
};

// The machine's own clocks: steady for intervals, local time for the day.
class RealClock final : public Clock {
 public:
  Milliseconds Now() const override;
  TimeOfDay LocalTime() const override;
};

// A clock that only moves when told to: tests run minutes of fades in
// microseconds and can say exactly when every frame was shown.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(Milliseconds start = 0, TimeOfDay time_of_day = {})
      : now_(start), time_of_day_(time_of_day) {}
  Milliseconds Now() const override { return now_; }
  TimeOfDay LocalTime() const override { return time_of_day_; }
  void AdvanceTo(Milliseconds t) {
    if (t > now_) now_ = t;
  }
  void SetTimeOfDay(TimeOfDay t) { time_of_day_ = t; }

 private:
  Milliseconds now_;
  TimeOfDay time_of_day_;
};

}  // namespace kelmar
