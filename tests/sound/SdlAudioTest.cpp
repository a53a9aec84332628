// The player through SDL's real audio path: the disk driver writes what the
// device plays to a file; with no driver at all the reader runs silently.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/RestoreRegistry.h"
#include "platform/sound/SoundMusicPlayer.h"
#include "tests/sound/AudioLevels.h"
#include "tests/support/TempDirectory.h"
#include "tunes/SongTable.h"

namespace kelmar {
namespace {

using namespace std::chrono_literals;

std::vector<std::int16_t> Samples(const std::string& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(SdlAudio, TheDiskDeviceGetsTheTuneUntilThePlayerIsDestroyed) {
  testing::TempDirectory directory;
  const auto file = directory.Path() / "audio.raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  const int steps_before = RestoreStepCount();

  std::unique_ptr<MusicPlayer> player = CreateSoundMusicPlayer();
  ASSERT_NE(dynamic_cast<SoundMusicPlayer*>(player.get()), nullptr) << "no disk device opened";
  EXPECT_EQ(RestoreStepCount(), steps_before + 1);
  player->SetSong(SongTable[4]);
  player->Play();
  // The disk device plays in real time; wait for a second and a half of it
  // (16-bit stereo at the OPL rate), however busy the machine is.
  const std::uintmax_t wanted = HscRenderer::kSampleRate * 4 * 3 / 2;
  for (int wait = 0; wait < 200 && !(std::filesystem::exists(file) &&
                                     std::filesystem::file_size(file) >= wanted);
       ++wait) {
    std::this_thread::sleep_for(50ms);
  }
  player->Destroy();
  // The device stays open until the player goes: from the buffer after the
  // one on its way at the stop on, it gets silence.
  const std::uintmax_t at_stop = std::filesystem::file_size(file);
  const std::uintmax_t buffer_bytes = 2048 * 4;
  for (int wait = 0; wait < 200 && std::filesystem::file_size(file) < at_stop + 4 * buffer_bytes; ++wait) {
    std::this_thread::sleep_for(50ms);
  }
  player.reset();
  EXPECT_EQ(RestoreStepCount(), steps_before);
  const std::vector<std::int16_t> after_stop = Samples(testing::ReadFile(file).substr(at_stop + 2 * buffer_bytes));
  ASSERT_GE(after_stop.size(), 2 * buffer_bytes / 2);
  EXPECT_EQ(std::count(after_stop.begin(), after_stop.end(), 0), static_cast<std::ptrdiff_t>(after_stop.size()))
      << "the device still gets the tune after the stop";

  // The device ran at the OPL rate in 16-bit stereo; the file holds at
  // least a second of it, and the tune is in there.
  std::vector<std::int16_t> samples = Samples(testing::ReadFile(file).substr(0, at_stop));
  ASSERT_GT(samples.size(), static_cast<std::size_t>(HscRenderer::kSampleRate) * 2);
  EXPECT_GT(testing::MeasureLevel(samples).rms_db, -30);
  EXPECT_LT(testing::MeasureLevel(samples).clipped, 0.001);
}

TEST(SdlAudio, TheRestoreStepClosesTheDevice) {
  testing::TempDirectory directory;
  const auto file = directory.Path() / "audio.raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

  std::unique_ptr<MusicPlayer> player = CreateSoundMusicPlayer();
  ASSERT_NE(dynamic_cast<SoundMusicPlayer*>(player.get()), nullptr);
  player->SetSong(SongTable[0]);
  player->Play();
  std::this_thread::sleep_for(300ms);
  RunRestoreSteps();  // what every end of the program does first
  auto size = testing::ReadFile(file).size();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(testing::ReadFile(file).size(), size) << "the device still plays";
  player.reset();  // and the player's own end after that is harmless
}

TEST(SdlAudio, BreakAndTerminationSignalsStayTheReaders) {
  testing::TempDirectory directory;
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", (directory.Path() / "audio.raw").c_str(), 1);
  std::unique_ptr<MusicPlayer> player = CreateSoundMusicPlayer();
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << "SDL took signal " << signal;
  }
}

// Everything written to the standard error while the function runs.
template <typename Function>
std::string StandardErrorOf(Function function) {
  testing::TempDirectory directory;
  const auto path = directory.Path() / "stderr.txt";
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(file, STDERR_FILENO);
  ::close(file);
  function();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  return testing::ReadFile(path);
}

TEST(SdlAudio, WithoutAnAudioDeviceThePlayerKeepsItsRulesSilently) {
  // No audio driver at all, and a driver whose device cannot be opened (the
  // usual machine without a sound card): either way nothing is written to
  // the terminal the reader is drawing on.
  const struct {
    const char* driver;
    const char* device;
  } cases[] = {{"nonexistent", nullptr}, {"alsa", "kelmar-no-such-device"}};
  for (const auto& c : cases) {
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    if (c.device) ::setenv("AUDIODEV", c.device, 1);
    const int steps_before = RestoreStepCount();
    std::unique_ptr<MusicPlayer> player;
    EXPECT_EQ(StandardErrorOf([&] { player = CreateSoundMusicPlayer(); }), "") << c.driver;
    ::unsetenv("AUDIODEV");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(dynamic_cast<SoundMusicPlayer*>(player.get()), nullptr) << c.driver << ": a device opened";
    EXPECT_EQ(RestoreStepCount(), steps_before);
  }
  std::unique_ptr<MusicPlayer> player = CreateSoundMusicPlayer();
  player->SetSong(SongTable[1]);
  player->Play();
  EXPECT_TRUE(player->IsPlaying());
  player->SetSong(SongTable[2]);
  EXPECT_FALSE(player->IsPlaying());
  player->Play();
  player->Destroy();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_TRUE(player->HasSong());
}

}  // namespace
}  // namespace kelmar
