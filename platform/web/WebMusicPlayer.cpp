#include "platform/web/WebMusicPlayer.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

namespace kelmar {

namespace {

WebMusicPlayer* page_player = nullptr;

// The page starts or stops sending the tune to the audio thread.
EM_JS(void, TellPageMusic, (int playing), {
  if (Module.kelmarMusic) Module.kelmarMusic(playing);
});

// A copy of the samples, for the page to send on.
EM_JS(void, HandSamplesToPage, (const std::int16_t* samples, int count), {
  if (Module.kelmarMusicSamples) Module.kelmarMusicSamples(HEAP16.slice(samples >> 1, (samples >> 1) + count));
});

}  // namespace

WebMusicPlayer::WebMusicPlayer() : renderer_(std::make_unique<HscRenderer>()) {
  page_player = this;
  // Every end of the program stops the sound on the page.
  restore_id_ = AddRestoreStep([this] { Destroy(); });
}

WebMusicPlayer::~WebMusicPlayer() {
  Destroy();
  RemoveRestoreStep(restore_id_);
  if (page_player == this) page_player = nullptr;
}

void WebMusicPlayer::Stop() {
  playing_ = false;
  renderer_->Silence();
  TellPageMusic(0);
}

void WebMusicPlayer::SetSong(std::span<const std::uint8_t> module) {
  if (playing_) Stop();
  module_ = module;
  // An invalid module is kept as the song but never reaches AdPlug, so it
  // plays as silence.
  renderer_->Load(module);
}

void WebMusicPlayer::Play() {
  if (playing_ || !HasSong()) return;
  renderer_->Start();
  playing_ = true;
  TellPageMusic(1);
}

void WebMusicPlayer::Destroy() {
  if (playing_) Stop();
}

void WebMusicPlayer::Render(std::int16_t* frames, int count) {
  if (playing_) {
    renderer_->Render(frames, count);
  } else {
    std::fill_n(frames, static_cast<std::ptrdiff_t>(count) * HscRenderer::kChannels, std::int16_t{0});
  }
}

}  // namespace kelmar

// The page's request for the next frames of the tune: they come back in
// blocks through Module.kelmarMusicSamples.
extern "C" EMSCRIPTEN_KEEPALIVE void kelmar_music_render(int frames) {
  using namespace kelmar;
  static std::array<std::int16_t, WebMusicPlayer::kBlockFrames * HscRenderer::kChannels> block;
  while (frames > 0 && page_player) {
    const int count = std::min(frames, WebMusicPlayer::kBlockFrames);
    page_player->Render(block.data(), count);
    HandSamplesToPage(block.data(), count * HscRenderer::kChannels);
    frames -= count;
  }
}
