#pragma once
// The music player with sound: HSC modules rendered by HscRenderer and sent
// to an SDL2 audio device, whose callback plays the part of the timer tick.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/MusicPlayer.h"
#include "process/RestoreRegistry.h"
#include "opl/HscRenderer.h"

namespace kelmar {

// Opens the audio device (the probe). If no device opens, the player that
// comes back keeps the same state rules and plays nothing, and a note for
// the end of the run says that there was no sound and why, in SDL's words;
// nothing is written while the reader draws.
std::unique_ptr<MusicPlayer> CreateSoundMusicPlayer();

class SoundMusicPlayer final : public MusicPlayer {
 public:
  // A player without a device until Open(); without one it keeps the state
  // rules and Fill() still gives what the device would play.
  SoundMusicPlayer();
  ~SoundMusicPlayer() override;
  SoundMusicPlayer(const SoundMusicPlayer&) = delete;
  SoundMusicPlayer& operator=(const SoundMusicPlayer&) = delete;

  // Opens the audio device and starts its callback; registers the restore
  // step that closes it. False if no device opens; Problem() then says why.
  bool Open();
  const std::string& Problem() const { return problem_; }

  // What the audio callback does with each buffer: the tune while playing,
  // silence otherwise. Call it only under the device lock (or without one).
  void Fill(std::int16_t* frames, int count);

  void SetSong(std::span<const std::uint8_t> module) override;
  void Play() override;
  void Destroy() override;
  bool HasSong() const override { return module_.data() != nullptr; }
  bool IsPlaying() const override { return playing_; }

 private:
  static void Callback(void* self, Uint8* stream, int length);
  void Stop();         // under the device lock: not playing, chip silent
  void CloseDevice();  // stops the callback for good; idempotent

  std::unique_ptr<HscRenderer> renderer_;
  std::span<const std::uint8_t> module_;
  bool playing_ = false;  // shared with the callback under the device lock
  SDL_AudioDeviceID device_ = 0;
  RestoreId restore_id_ = 0;
  std::string problem_;
};

}  // namespace kelmar
