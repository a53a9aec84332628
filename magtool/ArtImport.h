#pragma once
// ANSI and PCBoard art read into cells, for a section source, as the art
// tools write it: a clear or home before the first glyph is the empty screen
// the art starts on, and 256 and 24-bit colours and the blink and iCE
// backgrounds 8-F are shown in the nearest colours this reader has, with a
// warning. What cannot be art here is refused with the byte where it stands
// and a hint.
//
// The picture is held by the rows the art draws on, so a cursor move far
// down costs nothing until something is drawn there, and art is bounded:
// at most kMaxArtRows rows from a file of at most kMaxArtBytes.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "magtool/Sauce.h"
#include "magtool/SectionCells.h"

namespace kelmar {

// The tallest art taken, in rows: as many as a SAUCE record can count.
inline constexpr int kMaxArtRows = 65535;
// The longest art file taken, in bytes: about twelve bytes for every cell of
// the tallest art, room for a glyph and a change of colour at each.
inline constexpr std::size_t kMaxArtBytes = std::size_t{64} << 20;

enum class ArtForm {
  kAnsi,     // CP437 with SGR colours and cursor moves (.ans, .txt)
  kPcBoard,  // CP437 with "@X" colour codes (.pcb)
};

// What cannot be imported, at a byte offset of the file (from 0).
class ArtProblem : public std::runtime_error {
 public:
  ArtProblem(std::size_t offset, const std::string& message)
      : std::runtime_error(message), offset_(offset) {}
  std::size_t Offset() const { return offset_; }

 private:
  std::size_t offset_;
};

using ArtRow = std::array<Cell, kScreenColumns>;

struct ImportedArt {
  // The picture's height: its lowest row drawn on, or the SAUCE record's
  // line count where that is more.
  int rows = 0;
  // The rows drawn on, by number from 1; every other row is blank.
  std::map<int, ArtRow> drawn;
  std::optional<Sauce> sauce;
  // One for each kind of cell not shown as the art has it, with how many
  // and the first few places.
  std::vector<std::string> warnings;

  // All rows at once, the blank ones too.
  SectionCells Cells() const;
};

// Refuses an art file of `length` bytes that is longer than kMaxArtBytes,
// so that a caller can refuse it before reading it.
void CheckArtLength(std::uintmax_t length);

// Reads the art. `strict`: a background 8-F is refused instead of mapped.
ImportedArt ImportArt(std::string_view bytes, ArtForm form, bool strict);

// The form a file name asks for: .pcb PCBoard, anything else ANSI.
ArtForm ArtFormOf(const std::string& file_name);

}  // namespace kelmar
