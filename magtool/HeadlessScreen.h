#pragma once
// A screen of the emulated PC without a display, for drawing sections by
// the reader's own console and renderer: its console in light grey on
// black, the cursor at (1,1).
#include "platform/Clock.h"
#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/Machine.h"
#include "screens/Console.h"

namespace kelmar {

struct HeadlessScreen {
  VirtualClock clock;
  HeadlessFrontEnd front_end{clock};
  Machine machine{front_end};
  Console console{machine};
  HeadlessScreen() {
    console.SetForeground(7);
    console.SetBackground(0);
  }
};

}  // namespace kelmar
