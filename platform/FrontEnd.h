#pragma once
// What a person sees, hears and types: the view of the emulated PC.
#include <limits>

#include "platform/Clock.h"
#include "platform/Dac.h"
#include "platform/Keyboard.h"
#include "platform/VideoMemory.h"

namespace kelmar {

constexpr Milliseconds kNoDeadline = std::numeric_limits<Milliseconds>::max();

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Shows the emulated screen as it is now: cells, cursor and the colours
  // the DAC gives the sixteen text colours.
  virtual void Present(const VideoMemory& video, const Dac& dac) = 0;

  // Waits until input arrives that the keyboard did not hold when the call
  // began (a keystroke or a break), or until the clock reaches the deadline
  // (kNoDeadline: until such input). Keys already waiting in the keyboard
  // never cut the wait short, so a delay with typed-ahead keys sleeps like
  // any other. May return early; callers loop on their own condition.
  virtual void WaitForInput(Keyboard& keyboard, Milliseconds deadline) = 0;

  // The bell.
  virtual void Beep() = 0;

  // The clock the front end waits on.
  virtual const Clock& GetClock() const = 0;
};

}  // namespace kelmar
