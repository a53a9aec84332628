#include "platform/sound/SoundMusicPlayer.h"

#include <cstring>

#include "platform/sound/QuietAudioProbe.h"
#include "process/ProgramEnd.h"

namespace kelmar {

namespace {

// SDL's reason for a failure, its bytes outside printable ASCII (a device
// name from the environment, say) as \xHH, so that none acts on the terminal.
std::string SdlReason() {
  std::string out;
  for (const char* c = SDL_GetError(); *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += *c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out.empty() ? "SDL gives no reason" : out;
}

// About 41 ms at the OPL rate: short enough for a prompt stop, long enough
// for the callback never to run dry on a busy machine.
constexpr Uint16 kBufferFrames = 2048;
}  // namespace

std::unique_ptr<MusicPlayer> CreateSoundMusicPlayer() {
  auto player = std::make_unique<SoundMusicPlayer>();
  if (!player->Open()) {
    AddEndNote("no sound: " + player->Problem());
    return std::make_unique<SilentMusicPlayer>();
  }
  return player;
}

SoundMusicPlayer::SoundMusicPlayer() : renderer_(std::make_unique<HscRenderer>()) {}

bool SoundMusicPlayer::Open() {
  // Without this hint SDL takes SIGINT and SIGTERM for its quit event and
  // the reader would never see a break.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const QuietAudioProbe quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem_ = SdlReason();
    return false;
  }

  SDL_AudioSpec wanted{};
  wanted.freq = HscRenderer::kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = HscRenderer::kChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = &SoundMusicPlayer::Callback;
  wanted.userdata = this;
  // No changes allowed: SDL converts the OPL rate to whatever the device
  // runs at, so the callback always renders at the chip's own rate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    problem_ = SdlReason();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Every end of the program closes the device before anything is torn
  // down, or the callback could run on during static destruction.
  restore_id_ = AddRestoreStep([this] { CloseDevice(); });
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

SoundMusicPlayer::~SoundMusicPlayer() {
  Destroy();
  CloseDevice();
  if (restore_id_ != 0) RemoveRestoreStep(restore_id_);
}

void SoundMusicPlayer::Callback(void* self, Uint8* stream, int length) {
  // SDL holds the device lock while it runs the callback.
  int frames = length / static_cast<int>(sizeof(std::int16_t) * HscRenderer::kChannels);
  static_cast<SoundMusicPlayer*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream), frames);
}

void SoundMusicPlayer::Fill(std::int16_t* frames, int count) {
  if (playing_) {
    renderer_->Render(frames, count);
  } else {
    std::memset(frames, 0, sizeof(std::int16_t) * HscRenderer::kChannels * static_cast<std::size_t>(count));
  }
}

void SoundMusicPlayer::Stop() {
  playing_ = false;
  renderer_->Silence();
}

void SoundMusicPlayer::SetSong(std::span<const std::uint8_t> module) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  if (playing_) Stop();
  module_ = module;
  // The player copies the module; an invalid one is kept as the song but
  // never reaches AdPlug, so it plays as silence.
  renderer_->Load(module);
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SoundMusicPlayer::Play() {
  if (playing_ || !HasSong()) return;
  if (device_ != 0) SDL_LockAudioDevice(device_);
  renderer_->Start();
  playing_ = true;
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SoundMusicPlayer::Destroy() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  if (playing_) Stop();
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SoundMusicPlayer::CloseDevice() {
  if (device_ == 0) return;
  // Closing waits for a running callback and stops it for good.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  playing_ = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace kelmar
