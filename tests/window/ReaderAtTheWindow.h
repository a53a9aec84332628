#pragma once
// The whole reader in a window under SDL's offscreen driver, on a virtual
// clock, with its keys typed as SDL events by a scripted person.
#include <SDL.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/Machine.h"
#include "platform/MusicPlayer.h"
#include "process/ProgramEnd.h"
#include "platform/window/WindowFrontEnd.h"
#include "shell/ProgramFlow.h"

namespace kelmar::testing {

inline constexpr TimeOfDay kReaderTimeOfDay{13, 37, 5, 42};

// One key press as the window gets it: the key event, and the text event
// of a key that types a character.
using Press = std::vector<SDL_Event>;

inline Press KeyPress(SDL_Keycode key, Uint16 modifiers = 0, const char* text = nullptr) {
  Press press(1);
  press[0].type = SDL_KEYDOWN;
  press[0].key.state = SDL_PRESSED;
  press[0].key.keysym.sym = key;
  press[0].key.keysym.mod = modifiers;
  if (text) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
    press.push_back(typed);
  }
  return press;
}

inline Press CloseTheWindow() {
  Press press(1);
  press[0].type = SDL_WINDOWEVENT;
  press[0].window.event = SDL_WINDOWEVENT_CLOSE;
  return press;
}

// The window front end on a virtual clock, with a person at the keyboard:
// each time the reader waits for a key, the window catches up, the test may
// look at it, and the next press goes into SDL's event queue. Delays pass
// at once, as in the headless front end, but the window still handles its
// events and draws at its 70 Hz pace in virtual time.
class PersonAtTheWindow final : public FrontEnd {
 public:
  PersonAtTheWindow(WindowFrontEnd& window, VirtualClock& clock, std::vector<Press> presses,
                    std::function<void(std::size_t)> before_press = {})
      : window_(window), clock_(clock), presses_(std::move(presses)), before_press_(std::move(before_press)) {}

  void Present(const VideoMemory& video, const Dac& dac) override { window_.Present(video, dac); }
  void Beep() override { window_.Beep(); }
  const Clock& GetClock() const override { return clock_; }
  RunEnd Ended() const override { return window_.Ended(); }

  void WaitForInput(Keyboard& keyboard, Milliseconds deadline) override {
    if (deadline != kNoDeadline) {
      window_.WaitForInput(keyboard, clock_.Now());
      clock_.AdvanceTo(deadline);
      return;
    }
    if (keyboard.Empty() && !keyboard.BreakPending()) {
      clock_.AdvanceTo(clock_.Now() + kOneFrame);
      window_.WaitForInput(keyboard, clock_.Now());
      if (!keyboard.Empty() || keyboard.BreakPending()) return;
      if (next_ == presses_.size()) throw ScriptExhausted();
      if (before_press_) before_press_(next_);
      for (SDL_Event event : presses_[next_++]) {
        const Uint32 id = SDL_GetWindowID(window_.Window());
        event.key.windowID = event.type == SDL_KEYDOWN ? id : event.key.windowID;
        event.text.windowID = event.type == SDL_TEXTINPUT ? id : event.text.windowID;
        event.window.windowID = event.type == SDL_WINDOWEVENT ? id : event.window.windowID;
        SDL_PushEvent(&event);
      }
    }
    window_.WaitForInput(keyboard, kNoDeadline);
  }

 private:
  static constexpr Milliseconds kOneFrame = 15;
  WindowFrontEnd& window_;
  VirtualClock& clock_;
  std::vector<Press> presses_;
  std::size_t next_ = 0;
  std::function<void(std::size_t)> before_press_;
};

inline std::unique_ptr<MusicPlayer> Silent() { return std::make_unique<SilentMusicPlayer>(); }

// Runs the reader to its end on a front end; returns the exit status.
inline int RunToTheEnd(FrontEnd& front_end, std::string& report) {
  Machine machine(front_end);
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  try {
    RunReader(machine, Silent);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

}  // namespace kelmar::testing
