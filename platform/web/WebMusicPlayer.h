#pragma once
// The music on a web page, as the reader sees it: the page's audio thread
// renders the tune (its own wasm, AudioThreadMusic), so this player only
// tells the page the tune and when it starts and stops. Nothing of the
// music runs on the page's main thread.
#include <cstdint>
#include <span>

#include "platform/MusicPlayer.h"
#include "process/RestoreRegistry.h"

namespace kelmar {

class WebMusicPlayer final : public MusicPlayer {
 public:
  WebMusicPlayer();
  ~WebMusicPlayer() override;
  WebMusicPlayer(const WebMusicPlayer&) = delete;
  WebMusicPlayer& operator=(const WebMusicPlayer&) = delete;

  void SetSong(std::span<const std::uint8_t> module) override;
  void Play() override;
  void Destroy() override;
  bool HasSong() const override { return module_.data() != nullptr; }
  bool IsPlaying() const override { return playing_; }

 private:
  void Stop();

  std::span<const std::uint8_t> module_;
  bool playing_ = false;
  RestoreId restore_id_ = 0;
};

}  // namespace kelmar
