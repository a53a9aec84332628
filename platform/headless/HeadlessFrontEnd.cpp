/*
 * Plays a script of steps against a virtual clock and records the frames presented meanwhile.
 * WaitForInput either delivers one step or moves the clock to the deadline, and notes at each
 * delivery how many frames there were; FrameAt and FrameBeforeStep look the frames up afterwards.
 */
#include "platform/headless/HeadlessFrontEnd.h"

#include <algorithm>

namespace kelmar {

ScriptStep Key(std::uint8_t character) {
  ScriptStep step;
  step.key = Plain(character);
  return step;
}

ScriptStep ExtendedKey(std::uint8_t scan_code) {
  ScriptStep step;
  step.key = Extended(scan_code);
  return step;
}

ScriptStep Break() { return EndBy(RunEnd::kBreakKey); }

ScriptStep EndBy(RunEnd end) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kBreak;
  step.end = end;
  return step;
}

void HeadlessFrontEnd::Present(const VideoMemory& video, const Dac& dac) {
  frames_.push_back(CaptureTextScreen(video, dac, clock_.Now()));
}

void HeadlessFrontEnd::WaitForInput(Keyboard& keyboard, Milliseconds deadline) {
  const bool idle = deadline == kNoDeadline;
  if (next_ < script_.size()) {
    const ScriptStep& step = script_[next_];
    const Milliseconds due = last_step_time_ + step.pause;
    // A when_idle step is held back while there is a deadline, and as steps go strictly in order,
    // it holds back those behind it too.
    if ((idle || !step.when_idle) && due <= deadline) {
      clock_.AdvanceTo(due);
      if (step.kind == ScriptStep::Kind::kBreak) {
        ended_ = StrongerEnd(ended_, step.end);
        keyboard.RaiseBreak();
      } else {
        if (!keyboard.Push(step.key)) Beep();
      }
      if (step.on_deliver) step.on_deliver();
      last_step_time_ = clock_.Now();
      frames_before_step_.push_back(frames_.size());
      ++next_;
      return;
    }
  }
  if (idle) throw ScriptExhausted();
  clock_.AdvanceTo(deadline);
}

const TextScreen* HeadlessFrontEnd::FrameAt(Milliseconds t) const {
  // The search needs frames_ in order of time. With frames at 0, 100 and 250, time 100 finds the
  // one at 250, and the step back gives the one at 100.
  auto it = std::upper_bound(frames_.begin(), frames_.end(), t,
                             [](Milliseconds time, const TextScreen& f) { return time < f.time; });
  if (it == frames_.begin()) return nullptr;
  return &*(it - 1);
}

}  // namespace kelmar

namespace kelmar {

const TextScreen* HeadlessFrontEnd::FrameBeforeStep(std::size_t i) const {
  // The entry is a count, so 3 means that frames_[2] was the last one shown.
  if (i >= frames_before_step_.size() || frames_before_step_[i] == 0) return nullptr;
  return &frames_[frames_before_step_[i] - 1];
}

}  // namespace kelmar
