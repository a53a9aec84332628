/*
 * Keeps the export forms in one constant table, which the lookup, the list of names and the
 * writing all go through. The writers take different arguments, so each entry wraps its own in a
 * lambda of one common signature that drops what that form does not use.
 */
#include "magtool/ExportFormats.h"

#include <array>

#include "magtool/SectionExport.h"
#include "magtool/SectionPicture.h"

namespace kelmar {

namespace {

using Cells = SectionCells;

// The lambdas must capture nothing, or they would not convert to the plain function pointer in
// ExportFormat.
const std::array<ExportFormat, 6> kFormats = {{
    {"ans", "ans", "ANSI art, with a SAUCE record",
     [](const Cells& cells, const std::string& marker, bool) { return CellsToAnsi(cells, marker); }},
    {"pcb", "pcb", "PCBoard art, @X colour codes",
     [](const Cells& cells, const std::string&, bool) { return CellsToPcb(cells); }},
    {"utf8", "txt", "the text alone, in UTF-8",
     [](const Cells& cells, const std::string&, bool) { return CellsToUtf8(cells); }},
    {"html", "html", "a web page",
     [](const Cells& cells, const std::string& marker, bool) { return CellsToHtml(cells, marker); }},
    {"png", "png", "a picture 720 pixels wide, 16 a row, in the VGA font",
     [](const Cells& cells, const std::string&, bool crt) { return CellsToPng(cells, crt); }},
    {"bin", "bin", "the glyph and attribute bytes, 160 a row",
     [](const Cells& cells, const std::string&, bool) { return CellsToBin(cells); }},
}};

}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

const ExportFormat* FindExportFormat(std::string_view name) {
  for (const ExportFormat& format : kFormats) {
    // The match is exact, case included, and the pointer stays valid because the table is static.
    if (format.name == name) return &format;
  }
  return nullptr;
}

std::string ExportFormatNames() {
  std::string names;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    // Only the last name is joined with " or "; with six forms that is the one at index 5.
    if (i > 0) names += i + 1 == kFormats.size() ? " or " : ", ";
    names += kFormats[i].name;
  }
  return names;
}

}  // namespace kelmar
