#pragma once
// AdPlug's HSC player with every channel starting from a known state.
//
// AdPlug's player sets a channel's slide, frequency and key register only
// when a note plays there; a slide, a volume change or a key-off that comes
// first sends whatever its memory held to the chip, so the same tune could
// start differently from one run (or one Play) to the next. This player
// clears that state at every start, before AdPlug's own rewind, which is
// the state of a freshly reset chip with no note played yet.
#include <adplug/hsc.h>

namespace kelmar {

class HscPlayer final : public ChscPlayer {
 public:
  explicit HscPlayer(Copl* opl) : ChscPlayer(opl) { ClearChannels(); }

  void rewind(int subsong) override {
    ClearChannels();
    ChscPlayer::rewind(subsong);
  }

 private:
  void ClearChannels() {
    for (hscchan& c : channel) c = hscchan{};
    for (unsigned char& f : adl_freq) f = 0;
  }
};

}  // namespace kelmar
