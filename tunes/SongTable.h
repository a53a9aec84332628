#pragma once
// The five background tunes built into the program: HSC-Tracker modules.
#include <array>
#include <cstdint>
#include <span>

namespace kelmar {

constexpr int kSongCount = 5;

// SongTable[i] spans exactly the module's bytes (index 0 is stored with one
// further zero byte after its end, which the span leaves out). The bytes
// live for the whole run and never change.
extern const std::array<std::span<const std::uint8_t>, kSongCount> SongTable;

}  // namespace kelmar
