// Importing ANSI and PCBoard art over arbitrary bytes: the import either
// refuses at a byte of the input or gives whole rows of 80 cells whose
// colours the reader can show (no blink bit), and the section source made
// of them reads back (or is refused at a cell that is there).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "magtool/ArtImport.h"
#include "magtool/SectionExport.h"
#include "magtool/SourceText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  if (size == 0) return 0;
  // The first byte picks the form and the strictness.
  const ArtForm form = (data[0] & 1) ? ArtForm::PcBoard : ArtForm::Ansi;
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
  const SectionCells& cells = imported.cells;
  fuzz::Check(cells.rows >= 0 && cells.cells.size() == static_cast<std::size_t>(cells.rows) * kScreenColumns,
              "the cells are not whole rows of 80");
  for (const Cell& cell : cells.cells) {
    fuzz::Check((cell.attribute & 0x80) == 0, "a cell with the blink bit, which the reader cannot show");
  }
  // The source is UTF-8 that the pack step reads back without a fault, or
  // the cells are refused where a glyph has no form in colour codes.
  std::string source;
  try {
    source = CellsToSource(cells);
  } catch (const ExportProblem& problem) {
    fuzz::Check(problem.Row() >= 1 && problem.Row() <= cells.rows && problem.Column() >= 1 &&
                    problem.Column() <= kScreenColumns,
                "refused at a cell that is not there");
    return 0;
  }
  try {
    (void)DecodeSourceLines(source, "fuzz");
  } catch (const std::exception& error) {
    fuzz::Fault(std::string("the source made of the cells does not read back: ") + error.what());
  }
  return 0;
}
