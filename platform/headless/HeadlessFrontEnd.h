#pragma once
// The front end for tests: keys come from a script, time from a virtual
// clock, and every presented frame is recorded, so a test can ask what a
// person would have seen at any moment of a run: a TextScreen, the same
// snapshot the window and the page draw from. A break in the script may
// stand for an end from outside (EndBy), reported as the real front ends
// report it.
#include <array>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/FrontEnd.h"
#include "vga/TextScreen.h"

namespace kelmar {

struct ScriptStep {
  enum class Kind { kKey, kBreak } kind = Kind::kKey;
  KeyStroke key{};
  // What a break stands for: the break key, or an end from outside that
  // raises the break as the real front ends do (a signal, the window
  // closed, the terminal or the display lost).
  RunEnd end = RunEnd::kBreakKey;
  // Time the person takes before this step, counted from the previous one.
  Milliseconds pause = 0;
  // True: the step waits until the reader waits for a key (it cannot be
  // typed ahead). False: it arrives as soon as its time has come, even in
  // the middle of a fade.
  bool when_idle = true;
  // Runs as the step is delivered: lets a test change the world mid-run
  // (remove a file, look at the screen).
  std::function<void()> on_deliver;
};

// Script helpers.
ScriptStep Key(std::uint8_t character);
ScriptStep ExtendedKey(std::uint8_t scan_code);
ScriptStep Break();
ScriptStep EndBy(RunEnd end);

// Thrown when the reader waits for a key and the script has none left.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script ran out while the reader waited") {}
};

class HeadlessFrontEnd final : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(VirtualClock& clock, std::vector<ScriptStep> script = {})
      : clock_(clock), script_(std::move(script)) {}

  void Present(const VideoMemory& video, const Dac& dac) override;
  void WaitForInput(Keyboard& keyboard, Milliseconds deadline) override;
  void Beep() override { ++beeps_; }
  const Clock& GetClock() const override { return clock_; }
  RunEnd Ended() const override { return ended_; }

  void Append(ScriptStep step) { script_.push_back(step); }

  const std::vector<TextScreen>& Frames() const { return frames_; }
  // The frame on screen at time t: the last one presented at or before it.
  const TextScreen* FrameAt(Milliseconds t) const;
  // The frame on screen when script step i was delivered (nullptr if none yet).
  const TextScreen* FrameBeforeStep(std::size_t i) const;
  int Beeps() const { return beeps_; }
  bool ScriptDone() const { return next_ >= script_.size(); }

 private:
  VirtualClock& clock_;
  std::vector<ScriptStep> script_;
  std::size_t next_ = 0;
  Milliseconds last_step_time_ = 0;
  std::vector<TextScreen> frames_;
  std::vector<std::size_t> frames_before_step_;
  int beeps_ = 0;
  RunEnd ended_ = RunEnd::kNone;
};

}  // namespace kelmar
