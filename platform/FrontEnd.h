#pragma once
// What a person sees, hears and types: the view of the emulated PC.
#include <limits>

#include "platform/Clock.h"
#include "platform/Dac.h"
#include "platform/Keyboard.h"
#include "platform/VideoMemory.h"

namespace kelmar {

constexpr Milliseconds kNoDeadline = std::numeric_limits<Milliseconds>::max();

// What ended a run, as the front end saw it come; the program decides what
// each means. kNone until an end came, and for the program's own ends (the
// normal one, a run-time error). Listed from the mildest: where more than
// one came before the reader acted on the first, the run ended by the
// strongest, so a break key that a signal overtook counts as the signal.
enum class RunEnd {
  kNone,
  kBreakKey,      // Ctrl+Break typed
  kSignal,        // SIGINT, SIGTERM or SIGQUIT from outside
  kWindowClosed,  // the person closed the window
  kTerminalLost,  // the terminal hung up (SIGHUP) or went away
  kDisplayLost,   // the window's display server went away
  // A signal that ends the process in its handler (see FatalSignals). No
  // front end reports it: the program decides it in advance.
  kFatalSignal,
};

constexpr RunEnd StrongerEnd(RunEnd a, RunEnd b) { return a > b ? a : b; }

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

  // What has ended the run so far. A front end that never sees an end but
  // the program's own keeps this one.
  virtual RunEnd Ended() const { return RunEnd::kNone; }
};

}  // namespace kelmar
