// The player's state rules, heard through what its audio callback would
// play (Fill), without a device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sound/SoundMusicPlayer.h"
#include "tests/support/AudioLevels.h"
#include "tunes/SongTable.h"

namespace kelmar {
namespace {

// Counted in frames, not samples: Pull multiplies by the channel count to size its buffer.
constexpr int kHalfSecond = HscRenderer::kSampleRate / 2;

// Stands in for the audio callback by asking Fill for at most 2048 frames at a time, the last
// block taking the rest: 5000 frames are pulled as 2048, 2048 and 904. Successive calls continue
// the tune, as nothing here resets the player.
std::vector<std::int16_t> Pull(SoundMusicPlayer& player, int frames = kHalfSecond) {
  // The buffer starts out as ones, so Silent holds only if Fill really wrote zeros; samples it
  // left untouched would count as sound.
  std::vector<std::int16_t> audio(static_cast<std::size_t>(frames) * HscRenderer::kChannels, 1);
  for (int at = 0; at < frames; at += 2048) {
    player.Fill(audio.data() + static_cast<std::ptrdiff_t>(at) * 2, std::min(2048, frames - at));
  }
  return audio;
}

bool Silent(const std::vector<std::int16_t>& audio) {
  for (std::int16_t s : audio) {
    if (s != 0) return false;
  }
  return true;
}

// An RMS level of -40 dB is a hundredth of full scale, about 328 of 32768, so a few stray nonzero
// samples don't pass for music.
bool Audible(const std::vector<std::int16_t>& audio) {
  return testing::MeasureLevel(audio).rms_db > -40;
}

// The early Play must not be remembered: once a song is set, the player still waits for a new
// Play.
TEST(MusicPlayerState, NothingPlaysWithoutASongOrBeforePlay) {
  SoundMusicPlayer player;
  EXPECT_FALSE(player.HasSong());
  player.Play();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(Silent(Pull(player)));
  player.SetSong(SongTable[0]);
  EXPECT_TRUE(player.HasSong());
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(Silent(Pull(player)));
}

TEST(MusicPlayerState, PlayStartsFromTheFirstPositionAndASecondPlayChangesNothing) {
  SoundMusicPlayer reference;
  reference.SetSong(SongTable[0]);
  reference.Play();
  std::vector<std::int16_t> first = Pull(reference);
  std::vector<std::int16_t> second = Pull(reference);
  // Without this check two silent players would compare equal and the test would prove nothing.
  ASSERT_TRUE(Audible(first));

  SoundMusicPlayer player;
  player.SetSong(SongTable[0]);
  player.Play();
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(Pull(player), first);
  player.Play();  // already playing: the tune goes on where it was
  EXPECT_EQ(Pull(player), second);
}

// The expected start comes from a fresh player that never had another song, so any state left over
// from the first tune shows up as a difference.
TEST(MusicPlayerState, SetSongWhilePlayingStopsAndTheNextPlayStartsOver) {
  SoundMusicPlayer reference;
  reference.SetSong(SongTable[3]);
  reference.Play();
  std::vector<std::int16_t> start = Pull(reference);

  SoundMusicPlayer player;
  player.SetSong(SongTable[0]);
  player.Play();
  Pull(player);
  player.SetSong(SongTable[3]);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(Silent(Pull(player)));
  player.Play();
  EXPECT_EQ(Pull(player), start);
}

TEST(MusicPlayerState, DestroySilencesAndMayBeRepeated) {
  SoundMusicPlayer player;
  player.SetSong(SongTable[2]);
  player.Play();
  ASSERT_TRUE(Audible(Pull(player)));
  player.Destroy();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(Silent(Pull(player)));
  player.Destroy();
  EXPECT_TRUE(Silent(Pull(player)));
}

TEST(MusicPlayerState, AnInvalidModuleIsKeptButNeverPlayed) {
  std::vector<std::uint8_t> module(SongTable[1].begin(), SongTable[1].end());
  // Order entry 2 is made to jump to position 2, which is itself.
  module[kHscOrderOffset + 2] = kHscGoTo | 2;  // a self-jump would crash AdPlug
  SoundMusicPlayer player;
  player.SetSong(module);
  EXPECT_TRUE(player.HasSong());
  player.Play();
  // Two seconds are pulled, four times the usual length, to give playback time to get past the
  // opening positions.
  EXPECT_TRUE(Silent(Pull(player, 4 * kHalfSecond)));
}

}  // namespace
}  // namespace kelmar
