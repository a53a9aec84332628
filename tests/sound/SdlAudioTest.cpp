// The player through SDL's real audio path: the disk driver writes what the
// device plays to a file; with no driver at all the reader runs silently.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process/ProgramEnd.h"
#include "process/RestoreRegistry.h"
#include "platform/sound/SoundMusicPlayer.h"
#include "tests/support/AudioLevels.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"
#include "tunes/SongTable.h"

namespace kelmar {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One device buffer (2048 frames of 16-bit stereo) in bytes.
constexpr std::uintmax_t kBufferBytes = 2048 * 4;

std::vector<std::int16_t> Samples(const std::string& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The size of the file the disk device writes; 0 while there is none.
std::uintmax_t SizeOf(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  return error ? 0 : size;
}

// Waits until the disk device has written `bytes` to the file. It writes in
// real time, so the deadline leaves room for a machine busy with other tests.
bool GrowsTo(const fs::path& file, std::uintmax_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (SizeOf(file) < bytes) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Whether this process still has the file open: the disk device keeps it
// open for as long as the device is.
bool HeldOpen(const fs::path& file) {
  const fs::path wanted = fs::weakly_canonical(file);
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) == wanted) return true;
  }
  return false;
}

// SDL's disk driver, writing to the file.
void UseDiskDevice(testing::ScopedEnvironment& environment, const fs::path& file) {
  environment.Set("SDL_AUDIODRIVER", "disk");
  environment.Set("SDL_DISKAUDIOFILE", file.string());
}

TEST(SdlAudio, TheDiskDeviceGetsTheTuneUntilThePlayerIsDestroyed) {
  testing::TempDirectory directory;
  testing::ScopedEnvironment environment;
  const auto file = directory.Path() / "audio.raw";
  UseDiskDevice(environment, file);
  const int steps_before = RestoreStepCount();

  std::unique_ptr<MusicPlayer> player = CreateSoundMusicPlayer();
  ASSERT_NE(dynamic_cast<SoundMusicPlayer*>(player.get()), nullptr) << "no disk device opened";
  EXPECT_EQ(RestoreStepCount(), steps_before + 1);
  player->SetSong(SongTable[4]);
  player->Play();
  // A second and a half of the tune (16-bit stereo at the OPL rate).
  const std::uintmax_t wanted = HscRenderer::kSampleRate * 4 * 3 / 2;
  ASSERT_TRUE(GrowsTo(file, wanted)) << "the device played " << SizeOf(file) << " bytes";
  player->Destroy();
  // The device stays open until the player goes: from the buffer after the
  // one on its way at the stop on, it gets silence.
  const std::uintmax_t at_stop = SizeOf(file);
  ASSERT_TRUE(GrowsTo(file, at_stop + 4 * kBufferBytes)) << "the device stopped with the tune";
  player.reset();
  EXPECT_EQ(RestoreStepCount(), steps_before);
  const std::vector<std::int16_t> after_stop = Samples(testing::ReadFile(file).substr(at_stop + 2 * kBufferBytes));
  ASSERT_GE(after_stop.size(), 2 * kBufferBytes / 2);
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
  testing::ScopedEnvironment environment;
  const auto file = directory.Path() / "audio.raw";
  UseDiskDevice(environment, file);

  std::unique_ptr<MusicPlayer> player = CreateSoundMusicPlayer();
  ASSERT_NE(dynamic_cast<SoundMusicPlayer*>(player.get()), nullptr);
  player->SetSong(SongTable[0]);
  player->Play();
  ASSERT_TRUE(GrowsTo(file, 4 * kBufferBytes)) << "the device played " << SizeOf(file) << " bytes";
  ASSERT_TRUE(HeldOpen(file));
  RunRestoreSteps();  // what every end of the program does first
  // Closing the device ends its thread, which lets go of the file.
  EXPECT_FALSE(HeldOpen(file)) << "the device is still open";
  const std::uintmax_t size = SizeOf(file);
  player.reset();  // and the player's own end after that is harmless
  EXPECT_EQ(SizeOf(file), size) << "the device played on";
}

TEST(SdlAudio, BreakAndTerminationSignalsStayTheReaders) {
  testing::TempDirectory directory;
  testing::ScopedEnvironment environment;
  UseDiskDevice(environment, directory.Path() / "audio.raw");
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

// The lines that the end of the run writes on standard error.
std::string EndLines() {
  std::string report, lines;
  ScopedProgramEndHooks hooks(CapturingHooks(report, &lines));
  try {
    EndProgram(0, "");
  } catch (const ProgramExit&) {
  }
  return lines;
}

TEST(SdlAudio, WithoutAnAudioDeviceThePlayerKeepsItsRulesAndTheEndSaysWhy) {
  // No audio driver at all, and a driver whose device cannot be opened (the
  // usual machine without a sound card): either way nothing is written to
  // the terminal the reader is drawing on, and the end of the run says in
  // one line that there was no sound, with SDL's reason.
  const struct {
    const char* driver;
    const char* device;
    const char* note;
  } cases[] = {{"nonexistent", nullptr, "kelmar: no sound: Audio target 'nonexistent' not available\n"},
               {"alsa", "kelmar-no-such-device", "kelmar: no sound: ALSA: "}};
  testing::ScopedEnvironment environment;
  for (const auto& c : cases) {
    environment.Set("SDL_AUDIODRIVER", c.driver);
    if (c.device) environment.Set("AUDIODEV", c.device);
    const int steps_before = RestoreStepCount();
    std::unique_ptr<MusicPlayer> player;
    EXPECT_EQ(StandardErrorOf([&] { player = CreateSoundMusicPlayer(); }), "") << c.driver;
    environment.Unset("AUDIODEV");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(dynamic_cast<SoundMusicPlayer*>(player.get()), nullptr) << c.driver << ": a device opened";
    EXPECT_EQ(RestoreStepCount(), steps_before);
    const std::string lines = EndLines();
    EXPECT_TRUE(lines.starts_with(c.note)) << lines;
    EXPECT_EQ(lines.find('\n'), lines.size() - 1) << lines;
  }
  std::unique_ptr<MusicPlayer> player = CreateSoundMusicPlayer();
  EndLines();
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
