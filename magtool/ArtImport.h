#pragma once
// ANSI and PCBoard art read into cells, for a section source. What this
// reader cannot show is refused with the byte where it stands, or, for the
// blink and iCE backgrounds 8-F, shown as 0-7 with a warning.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "magtool/Sauce.h"
#include "magtool/SectionCells.h"

namespace kelmar {

enum class ArtForm {
  Ansi,     // CP437 with SGR colours and cursor moves (.ans, .txt)
  PcBoard,  // CP437 with "@X" colour codes (.pcb)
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

struct ImportedArt {
  SectionCells cells;
  std::optional<Sauce> sauce;
  // One per row that had a blink or iCE background: "row N: ..."
  std::vector<std::string> warnings;
};

// Reads the art. `strict`: a background 8-F is refused instead of mapped.
ImportedArt ImportArt(std::string_view bytes, ArtForm form, bool strict);

// The form a file name asks for: .pcb PCBoard, anything else ANSI.
ArtForm ArtFormOf(const std::string& file_name);

// The section source of the cells: UTF-8 lines with LF, colour codes.
std::string CellsToSource(const SectionCells& cells);

}  // namespace kelmar
