#pragma once
// The forms that `kelmar-mag export` writes a section in. This table is the
// one list of them: the command line takes --to by it, the usage text lists
// it, and the export writes through it.
#include <span>
#include <string>
#include <string_view>

#include "magtool/SectionCells.h"

namespace kelmar {

struct ExportFormat {
  std::string_view name;       // as --to takes it
  std::string_view extension;  // of the files --all writes
  std::string_view what;       // a few words for the usage text
  // The section's cells in this form; `marker` titles the forms that hold a
  // title, `crt` shapes the picture. Throws ExportProblem for a cell the
  // form cannot hold.
  std::string (*write)(const SectionCells& cells, const std::string& marker, bool crt);
};

// Every form, in the order the usage lists them.
std::span<const ExportFormat> ExportFormats();

// The form of that name, or none.
const ExportFormat* FindExportFormat(std::string_view name);

// The names as a person reads a list: "ans, pcb, ... or bin".
std::string ExportFormatNames();

}  // namespace kelmar
