#include "platform/web/WebMusicPlayer.h"

#include <emscripten.h>

namespace kelmar {

namespace {

// The page starts or stops the tune on its audio thread.
EM_JS(void, TellPageMusic, (int playing), {
  if (Module.kelmarMusic) Module.kelmarMusic(playing);
});

// A copy of the tune's bytes, for the page to hand to its audio thread.
EM_JS(void, TellPageSong, (const std::uint8_t* bytes, int size), {
  if (Module.kelmarMusicSong) Module.kelmarMusicSong(HEAPU8.slice(bytes, bytes + size));
});

}  // namespace

WebMusicPlayer::WebMusicPlayer() {
  // Every end of the program stops the sound on the page.
  restore_id_ = AddRestoreStep([this] { Destroy(); });
}

WebMusicPlayer::~WebMusicPlayer() {
  Destroy();
  RemoveRestoreStep(restore_id_);
}

void WebMusicPlayer::Stop() {
  playing_ = false;
  TellPageMusic(0);
}

void WebMusicPlayer::SetSong(std::span<const std::uint8_t> module) {
  if (playing_) Stop();
  module_ = module;
  // An invalid module is kept as the song; the audio thread plays it as
  // silence.
  TellPageSong(module.data(), static_cast<int>(module.size()));
}

void WebMusicPlayer::Play() {
  if (playing_ || !HasSong()) return;
  playing_ = true;
  TellPageMusic(1);
}

void WebMusicPlayer::Destroy() {
  if (playing_) Stop();
}

}  // namespace kelmar
