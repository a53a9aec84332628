#pragma once
// The background music: a player of HSC-Tracker modules.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace kelmar {

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;

  // Hands over a module (stopping playback first if it plays). The bytes
  // must stay valid and unchanged until the player is destroyed.
  virtual void SetSong(std::span<const std::uint8_t> module) = 0;
  // Starts the module from its first order position; nothing if already
  // playing or if no module was handed over.
  virtual void Play() = 0;
  // Stops playback and silences the sound; safe to call more than once.
  virtual void Destroy() = 0;

  virtual bool HasSong() const = 0;
  virtual bool IsPlaying() const = 0;
};

using MusicPlayerFactory = std::function<std::unique_ptr<MusicPlayer>()>;

// A player without sound hardware: it keeps the state rules and plays
// nothing, as a PC without an FM chip does.
class SilentMusicPlayer final : public MusicPlayer {
 public:
  void SetSong(std::span<const std::uint8_t> module) override {
    playing_ = false;
    module_ = module;
  }
  void Play() override {
    if (playing_ || module_.data() == nullptr) return;
    playing_ = true;
  }
  void Destroy() override { playing_ = false; }
  bool HasSong() const override { return module_.data() != nullptr; }
  bool IsPlaying() const override { return playing_; }
  std::span<const std::uint8_t> Song() const { return module_; }

 private:
  std::span<const std::uint8_t> module_;
  bool playing_ = false;
};

}  // namespace kelmar
