/*
 * Writes the C++ source of the song table as one string: first an array per song, then a table of
 * spans that refers to those arrays by index. Both loops must name and number the arrays alike,
 * since kSong0 in the second is the array made in the first.
 */
#include "tunes/builder/SongTableWriter.h"

#include <cstdio>

namespace kelmar::hsc {

std::string SongTableSource(const std::vector<Song>& songs) {
  std::string out =
      "// Built by hsc-build from the sources in tunes/; edit those, not this.\n"
      "#include \"tunes/SongTable.h\"\n\n"
      "namespace kelmar {\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < songs.size(); ++i) {
    std::vector<std::uint8_t> bytes = ModuleBytes(songs[i]);
    bytes.resize(bytes.size() + static_cast<std::size_t>(songs[i].trailing_zeros), 0);
    out += "// " + songs[i].title + "\n";
    out += "constexpr std::uint8_t kSong" + std::to_string(i) + "[" + std::to_string(bytes.size()) +
           "] = {";
    for (std::size_t b = 0; b < bytes.size(); ++b) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X,", bytes[b]);
      // Starts a new line before every sixteenth byte, the first included.
      out += (b % 16 == 0) ? "\n    " : " ";
      out += hex;
    }
    out += "\n};\n\n";
  }
  out += "}  // namespace\n\n";
  // The built source fails to compile when the number of songs differs from kSongCount.
  out += "static_assert(kSongCount == " + std::to_string(songs.size()) + ");\n\n";
  out += "const std::array<std::span<const std::uint8_t>, kSongCount> SongTable = {\n";
  for (std::size_t i = 0; i < songs.size(); ++i) {
    // Measured afresh without the trailing zeros, so the span ends before them.
    std::size_t size = ModuleBytes(songs[i]).size();
    out += "    std::span<const std::uint8_t>(kSong" + std::to_string(i) + ", " +
           std::to_string(size) + "),\n";
  }
  out += "};\n\n}  // namespace kelmar\n";
  return out;
}

}  // namespace kelmar::hsc
