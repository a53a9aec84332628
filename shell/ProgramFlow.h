#pragma once
// The reader from start to end: the tune, the cover, the menu loop with its
// articles, the goodbye screen.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <span>

#include "platform/Machine.h"
#include "platform/MusicPlayer.h"
#include "screens/PageFile.h"
#include "shell/MagazineFiles.h"
#include "tunes/SongTable.h"

namespace kelmar {

using Songs = std::array<std::span<const std::uint8_t>, kSongCount>;

// The song number for a time of day: a generator seeded from it once.
int ChooseSong(const TimeOfDay& time);

struct ReaderState;

// For watching a run from outside (tests); nothing steers the reader
// through this.
struct ReaderWatch {
  std::function<void(const ReaderState&)> started;  // once, as soon as the state is made
  PagerWatch pager;                                  // every pager's position as it moves
};

// What a run reads and writes, and what it plays. The defaults are the
// reader as it always was: ./kelmar.dat, ./$$$$$$$$.$$$, a tune chosen by
// the time of day.
struct ReaderSettings {
  std::string magazine = kMagazineFileName;
  std::string section_file = kSectionFileName;
  std::optional<int> song;  // 0 to kSongCount - 1: this song, whatever the time
  std::optional<std::string> show;  // only this section, in the pager, then the end
  // A directory made for the run that holds the section file: removed
  // with it at every end.
  std::optional<std::string> own_directory;
  Songs songs = SongTable;
};

// Runs the whole reader on the machine and ends the program with status 0
// (through EndProgram) after the goodbye screen; a file failure or a break
// ends it earlier.
[[noreturn]] void RunReader(Machine& machine, const MusicPlayerFactory& create_player,
                            const ReaderSettings& settings = {}, const ReaderWatch& watch = {});

}  // namespace kelmar
