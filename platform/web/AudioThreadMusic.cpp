// The music module of the page's audio thread: the native player's
// HscRenderer over AdPlug, built as a wasm of its own with no JavaScript
// around it. The audio thread hands in the tune's bytes, starts and stops
// it, and asks for each block of samples as it plays them, so nothing is
// rendered ahead and nothing is rendered while the sound is off.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "opl/HscRenderer.h"

namespace {

using kelmar::HscRenderer;

// The most frames asked for at once (a script processor's block).
constexpr int kMostFrames = 4096;

struct Music {
  HscRenderer renderer;
  std::vector<std::uint8_t> song;
  bool playing = false;
  std::array<std::int16_t, kMostFrames * HscRenderer::kChannels> block{};
};

Music& TheMusic() {
  static const auto music = std::make_unique<Music>();
  return *music;
}

}  // namespace

// Room for a tune of size bytes; the caller fills it, then loads it.
extern "C" __attribute__((used)) std::uint8_t* kelmar_music_song(int size) {
  Music& music = TheMusic();
  music.playing = false;
  music.song.assign(static_cast<std::size_t>(std::max(size, 0)), 0);
  return music.song.data();
}

// Loads the tune in the song's room: 1 if it plays, 0 if it is no valid
// module (which plays as silence).
extern "C" __attribute__((used)) int kelmar_music_load() {
  Music& music = TheMusic();
  return music.renderer.Load(std::span<const std::uint8_t>(music.song)) == kelmar::HscFault::kNone ? 1 : 0;
}

extern "C" __attribute__((used)) void kelmar_music_play() {
  Music& music = TheMusic();
  music.renderer.Start();
  music.playing = true;
}

extern "C" __attribute__((used)) void kelmar_music_stop() {
  Music& music = TheMusic();
  music.playing = false;
  music.renderer.Silence();
}

// The next frames (at most kMostFrames) of interleaved 16-bit stereo at
// the OPL's rate: the tune while it plays, silence otherwise.
extern "C" __attribute__((used)) const std::int16_t* kelmar_music_render(int frames) {
  Music& music = TheMusic();
  const int count = std::clamp(frames, 0, kMostFrames);
  if (music.playing) {
    music.renderer.Render(music.block.data(), count);
  } else {
    std::fill_n(music.block.data(), static_cast<std::ptrdiff_t>(count) * HscRenderer::kChannels, std::int16_t{0});
  }
  return music.block.data();
}
