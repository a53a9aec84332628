// Placeholder modules of the right layout until the composed tunes land:
// every instrument and note empty, each order list ending where it must.
#include <cstddef>

#include "tunes/SongTable.h"

namespace kelmar {

namespace {

template <std::size_t Size, int Orders>
struct EmptyModule {
  std::array<std::uint8_t, Size + 1> bytes{};
  constexpr EmptyModule() {
    for (int i = 0; i < 51; ++i) bytes[1536 + i] = (i < Orders) ? 0 : 0xFF;
  }
};

constexpr EmptyModule<11955, 19> kSong0;
constexpr EmptyModule<5043, 5> kSong1;
constexpr EmptyModule<18867, 34> kSong2;
constexpr EmptyModule<9651, 14> kSong3;
constexpr EmptyModule<7347, 11> kSong4;

}  // namespace

const std::array<std::span<const std::uint8_t>, kSongCount> SongTable = {
    std::span<const std::uint8_t>(kSong0.bytes.data(), 11955),
    std::span<const std::uint8_t>(kSong1.bytes.data(), 5043),
    std::span<const std::uint8_t>(kSong2.bytes.data(), 18867),
    std::span<const std::uint8_t>(kSong3.bytes.data(), 9651),
    std::span<const std::uint8_t>(kSong4.bytes.data(), 7347),
};

}  // namespace kelmar
