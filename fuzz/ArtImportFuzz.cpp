// Importing ANSI and PCBoard art over arbitrary bytes: the import either
// refuses at a byte of the input or gives a picture of at most kMaxArtRows
// rows whose colours the reader can show (no blink bit), and the section
// source made of it reads back, a line a row. fuzz/options/art_import.options bounds its memory, so that a
// picture out of proportion to its input is found too.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "magtool/ArtImport.h"
#include "magtool/ArtSource.h"
#include "magtool/SourceText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  if (size == 0) return 0;
  // The first byte picks the form and the strictness.
  const ArtForm form = (data[0] & 1) ? ArtForm::kPcBoard : ArtForm::kAnsi;
  const bool strict = (data[0] & 2) != 0;
  const std::string_view art(reinterpret_cast<const char*>(data) + 1, size - 1);
  ImportedArt imported;
  try {
    imported = ImportArt(art, form, strict);
  } catch (const ArtProblem& problem) {
    fuzz::Check(problem.Offset() <= art.size(), [&] {
      return "refused at offset " + std::to_string(problem.Offset()) + " of " + std::to_string(art.size());
    });
    return 0;
  }
  // At most kMaxArtRows rows, each drawn one within them, none with the
  // blink bit, which the reader cannot show.
  fuzz::Check(imported.rows >= 0 && imported.rows <= kMaxArtRows, [&] {
    return "a picture of " + std::to_string(imported.rows) + " rows";
  });
  for (const auto& [number, row] : imported.drawn) {
    fuzz::Check(number >= 1 && number <= imported.rows, "a row drawn outside the picture");
    for (const Cell& cell : row) fuzz::Check((cell.attribute & 0x80) == 0, "a cell with the blink bit");
  }
  // The source is UTF-8 that the pack step reads back without a fault, a
  // line a row: every cell has a form in colour codes, an "@" and the cell
  // after it by taking one colour.
  const std::string source = ArtToSource(imported, SourceUse::kArticle).text;
  try {
    const std::size_t lines = DecodeSourceLines(source, "fuzz").size();
    fuzz::Check(lines == static_cast<std::size_t>(imported.rows), [&] {
      return std::to_string(lines) + " source lines for " + std::to_string(imported.rows) + " rows";
    });
  } catch (const std::exception& error) {
    fuzz::Fault(std::string("the source made of the cells does not read back: ") + error.what());
  }
  return 0;
}
