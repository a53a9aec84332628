/*
 * Takes intervals from the steady clock and the time of day from the system's real-time clock.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace kelmar {

Milliseconds RealClock::Now() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TimeOfDay RealClock::LocalTime() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A hundredth is 10,000,000 ns, so 987,654,321 ns gives 98.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace kelmar
