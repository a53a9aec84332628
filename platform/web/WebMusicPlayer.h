#pragma once
// The music on a web page: HSC modules rendered by the native player's
// HscRenderer, compiled to WebAssembly. The page asks for the samples
// (kelmar_music_render) while the tune plays and sends them to the
// browser's audio thread; the player tells the page when the tune starts
// and stops, so it renders nothing while there is nothing to hear.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/MusicPlayer.h"
#include "platform/RestoreRegistry.h"
#include "platform/sound/HscRenderer.h"

namespace kelmar {

class WebMusicPlayer final : public MusicPlayer {
 public:
  // Frames the page gets at a time.
  static constexpr int kBlockFrames = 4096;

  // The one player of the page, which the page's requests reach.
  WebMusicPlayer();
  ~WebMusicPlayer() override;
  WebMusicPlayer(const WebMusicPlayer&) = delete;
  WebMusicPlayer& operator=(const WebMusicPlayer&) = delete;

  void SetSong(std::span<const std::uint8_t> module) override;
  void Play() override;
  void Destroy() override;
  bool HasSong() const override { return module_.data() != nullptr; }
  bool IsPlaying() const override { return playing_; }

  // Renders count frames of interleaved stereo at HscRenderer::kSampleRate:
  // the tune while it plays, silence otherwise.
  void Render(std::int16_t* frames, int count);

 private:
  void Stop();

  std::unique_ptr<HscRenderer> renderer_;
  std::span<const std::uint8_t> module_;
  bool playing_ = false;
  RestoreId restore_id_ = 0;
};

}  // namespace kelmar
