#pragma once
// The emulated text-mode PC: screen memory, DAC and keyboard, seen and
// driven through one front end.
#include <cstdint>

#include "platform/Dac.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/VideoMemory.h"

namespace kelmar {

class Machine {
 public:
  explicit Machine(FrontEnd& front_end) : front_end_(front_end) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  VideoMemory video;
  Dac dac;
  Keyboard keyboard;

  Milliseconds Now() const { return front_end_.GetClock().Now(); }
  // The time of day, as the PC's clock tells it.
  TimeOfDay LocalTime() const { return front_end_.GetClock().LocalTime(); }
  void Beep() { front_end_.Beep(); }
  void Present() { front_end_.Present(video, dac); }
  // What the front end saw end the run (see RunEnd).
  RunEnd Ended() const { return front_end_.Ended(); }

  // Waits for a keystroke or a break, presenting the screen first.
  void WaitForKey();

  // Presents the screen, then returns after ms milliseconds (0: at once).
  // Consecutive delays keep to one chain of deadlines, so the time spent
  // drawing between them never stretches a fade: 64 steps of 10 ms end
  // 640 ms after the first one started.
  void DelayMs(std::uint16_t ms);

 private:
  FrontEnd& front_end_;
  Milliseconds last_deadline_ = std::numeric_limits<Milliseconds>::min() / 2;
};

}  // namespace kelmar
