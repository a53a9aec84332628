#include "platform/Machine.h"

namespace kelmar {

namespace {
// How late a delay may start and still continue the previous one's chain.
constexpr Milliseconds kChainWindow = 100;
}  // namespace

void Machine::WaitForKey() {
  Present();
  while (keyboard.Empty() && !keyboard.BreakPending()) {
    front_end_.WaitForInput(keyboard, kNoDeadline);
  }
}

void Machine::DelayMs(std::uint16_t ms) {
  Present();
  if (ms == 0) return;
  const Milliseconds now = Now();
  const Milliseconds base = (now - last_deadline_ <= kChainWindow) ? last_deadline_ : now;
  const Milliseconds deadline = base + ms;
  last_deadline_ = deadline;
  while (Now() < deadline) front_end_.WaitForInput(keyboard, deadline);
}

}  // namespace kelmar
