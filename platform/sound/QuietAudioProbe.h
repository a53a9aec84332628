#pragma once
// Audio libraries report a missing sound card on the standard error, which
// in a terminal is the screen the reader draws on. A machine without sound
// is normal here (the reader then runs silently), so while the audio device
// is probed the standard error goes nowhere, and the ALSA library's own
// messages (which also come later, for an underrun say) are dropped for good.
namespace kelmar {

class QuietAudioProbe {
 public:
  QuietAudioProbe();
  ~QuietAudioProbe();
  QuietAudioProbe(const QuietAudioProbe&) = delete;
  QuietAudioProbe& operator=(const QuietAudioProbe&) = delete;

 private:
  int saved_error_ = -1;
};

}  // namespace kelmar
