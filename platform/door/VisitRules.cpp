/*
 * Turns a start time and two allowances into the moments at which a visit is warned or ended. The
 * constructor fixes the end and the warning of the time limit, while the idle limit is worked out
 * afresh from the last key. NextMoment gives the time to wait for; TakeWarning has to be called
 * once it comes, because a due warning that is not taken holds NextMoment at that same moment.
 */
#include "platform/door/VisitRules.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace kelmar {

namespace {

constexpr Milliseconds kMinute = 60'000;
// More minutes than any board gives, and few enough that no sum of times
// overflows.
constexpr std::int64_t kMostMinutes = 1'000'000'000;

}  // namespace

Milliseconds DoorMinute() {
  const char* text = std::getenv("KELMAR_DOOR_MINUTE_MS");
  if (!text) return kMinute;
  Milliseconds value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || value < 1 || value > kMinute) return kMinute;
  return value;
}

// Members are initialised in the order of their declaration, so time_end_ is set before
// time_warning_ reads it.
VisitRules::VisitRules(Milliseconds start, std::int64_t minutes_left, int idle_minutes, Milliseconds minute)
    : minute_(minute),
      time_end_(start + std::clamp<std::int64_t>(minutes_left, 0, kMostMinutes) * minute),
      time_warning_(std::max(start, time_end_ - minute)),
      idle_length_(std::clamp<std::int64_t>(idle_minutes, 1, kMostMinutes) * minute),
      last_key_(start) {}

void VisitRules::KeyTyped(Milliseconds now) {
  last_key_ = std::max(last_key_, now);
  idle_warned_ = false;
}

Milliseconds VisitRules::IdleWarning() const {
  // With a minute of 60000, five idle minutes warn 240000 after the last key and one idle minute
  // warns 30000 after it.
  return last_key_ + idle_length_ - std::min(minute_, idle_length_ / 2);
}

std::optional<VisitLimit> VisitRules::TakeWarning(Milliseconds now) {
  // One call gives one warning: where both are due, the idle one waits for the next call.
  if (!time_warned_ && now >= time_warning_) {
    time_warned_ = true;
    return VisitLimit::kTime;
  }
  if (!idle_warned_ && now >= IdleWarning()) {
    idle_warned_ = true;
    return VisitLimit::kIdle;
  }
  return std::nullopt;
}

std::optional<VisitLimit> VisitRules::RunOut(Milliseconds now) const {
  if (now >= time_end_) return VisitLimit::kTime;
  if (now >= last_key_ + idle_length_) return VisitLimit::kIdle;
  return std::nullopt;
}

Milliseconds VisitRules::NextMoment() const {
  Milliseconds next = std::min(time_end_, last_key_ + idle_length_);
  if (!time_warned_) next = std::min(next, time_warning_);
  if (!idle_warned_) next = std::min(next, IdleWarning());
  return next;
}

}  // namespace kelmar
