// kelmar-mag: builds the magazine file from its sources, and takes any magazine
// file apart into sources again. The work is done in kelmar_magtool; this
// file reads the command line and the files.
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "magtool/ArtImport.h"
#include "magtool/ExportName.h"
#include "magtool/GalleryPage.h"
#include "magtool/MagazineCheck.h"
#include "files/MagazineText.h"
#include "magtool/MagazinePack.h"
#include "magtool/MagazineUnpack.h"
#include "magtool/MagtoolFiles.h"
#include "magtool/Manifest.h"
#include "magtool/QuotedBytes.h"
#include "magtool/SectionCells.h"
#include "magtool/SectionExport.h"
#include "magtool/SectionPicture.h"
#include "magtool/SourceText.h"
#include "magtool/SourceError.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: kelmar-mag pack [--depfile FILE] MANIFEST OUT.dat\n"
    "       kelmar-mag unpack IN.dat DIR\n"
    "       kelmar-mag check [--quiet] FILE\n"
    "       kelmar-mag import [--strict] ART [-o SOURCE.txt]\n"
    "       kelmar-mag export MAGAZINE MARKER --to FORMAT [--page] [--crt] [-o FILE]\n"
    "       kelmar-mag export MAGAZINE --all --to FORMAT -o DIR\n"
    "\n"
    "pack    builds the magazine file OUT.dat (code page 437, CR LF) from MANIFEST\n"
    "        and the section sources it names (UTF-8, LF), relative to MANIFEST.\n"
    "        --depfile writes the files read as a make rule, for the build.\n"
    "unpack  writes DIR/sections.list and DIR/sections/*.txt for any magazine\n"
    "        file; packing them gives the same bytes back.\n"
    "check   finds every fault of a magazine file or a manifest and its sources:\n"
    "        colour codes the reader reads otherwise, lines too wide or too long,\n"
    "        bytes that act instead of showing, sections missing, doubled, unended\n"
    "        or never shown, art screens over 24 rows, a malformed =Contents=.\n"
    "        Each as file:line:column on standard error (--quiet: none); the\n"
    "        status is 1 for any error, 0 with warnings only.\n"
    "import  turns ANSI art (.ans, .txt: SGR colours and cursor moves) or PCBoard\n"
    "        art (.pcb: @X codes) into a section source. Backgrounds 8-F are shown\n"
    "        as 0-7 with a warning a row (--strict: refused). Standard error gets\n"
    "        the manifest entry, the SAUCE record above it as a comment.\n"
    "export  writes a section as the reader shows it from its top: FORMAT is ans\n"
    "        (with SAUCE), pcb, utf8 (text only), html, png (720 pixels wide, 16 a\n"
    "        row, the VGA font) or bin (glyph and attribute bytes, 160 a row).\n"
    "        --page: the pager's first page, 80x25; --crt: the 4:3 shape (png).\n"
    "        --all: every section, each named after its marker, into DIR.\n"
    "Without -o, or with -o -, the output goes to standard output. An output\n"
    "replaces a regular file, is written through a FIFO or a device such as\n"
    "/dev/null, and refuses anything else and any file the command reads.\n";

// Writes the unpacking into the directory as it comes, one source file at a
// time, so a large magazine is never held twice; each source is closed when
// the next begins, and none shows before all are written.
class DirectoryOutput : public kelmar::UnpackOutput {
 public:
  DirectoryOutput(const fs::path& directory, const fs::path& input)
      : directory_(directory, {input}), manifest_(&directory_.Create("sections.list")) {}
  void Manifest(std::string_view text) override { manifest_->Write(text); }
  void BeginSource(const std::string& name) override {
    if (source_) source_->Close();
    source_ = &directory_.Create(name);
  }
  void Source(std::string_view text) override { source_->Write(text); }
  void Finish() { directory_.Commit(); }

 private:
  kelmar::OutputDirectory directory_;
  kelmar::NewFile* manifest_;
  kelmar::NewFile* source_ = nullptr;
};

std::string MakeEscaped(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

int Pack(const fs::path& manifest, const fs::path& output, const fs::path& depfile) {
  std::string manifestText;
  try {
    manifestText = kelmar::ReadRegularFile(manifest);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + manifest.string() + ": " + error.what());
  }
  kelmar::InputFiles read{manifest};
  auto readSource = [&](const std::string& relative) {
    fs::path path = manifest.parent_path() / relative;
    read.push_back(path);
    return kelmar::SourceFile{path.string(), kelmar::ReadRegularFile(path)};
  };
  std::string magazine = kelmar::PackMagazine(manifestText, manifest.string(), readSource);
  // The magazine and its make rule are written together, or neither.
  kelmar::NewFiles out(read);
  out.Create(output).Write(magazine);
  if (!depfile.empty()) {
    std::string rule = MakeEscaped(output.string()) + ":";
    for (const auto& name : read) rule += " \\\n  " + MakeEscaped(name.string());
    out.Create(depfile).Write(rule + "\n");
  }
  out.Commit();
  return 0;
}

int Unpack(const fs::path& input, const fs::path& directory) {
  std::string magazine;
  try {
    magazine = kelmar::ReadRegularFile(input);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + input.string() + ": " + error.what());
  }
  DirectoryOutput output(directory, input);
  kelmar::UnpackMagazine(magazine, output);
  output.Finish();
  return 0;
}

std::string ReadInput(const fs::path& path) {
  try {
    return kelmar::ReadRegularFile(path);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + path.string() + ": " + error.what());
  }
}

int Check(const fs::path& input, bool quiet) {
  const std::string text = ReadInput(input);
  std::vector<kelmar::Finding> findings;
  if (kelmar::ReadsAsManifest(text)) {
    findings = kelmar::CheckManifest(text, input.string(), [&](const std::string& relative) {
      fs::path path = input.parent_path() / relative;
      return kelmar::SourceFile{path.string(), kelmar::ReadRegularFile(path)};
    });
  } else {
    findings = kelmar::CheckMagazine(text, input.string());
  }
  if (!quiet) {
    for (const kelmar::Finding& finding : findings) std::cerr << kelmar::FormatFinding(finding) << "\n";
  }
  return kelmar::HasErrors(findings) ? 1 : 0;
}

// Writes the bytes to the file, or to standard output without one.
void Output(const fs::path& path, std::string_view bytes, const fs::path& input) {
  kelmar::WriteWholeFile(path.empty() ? fs::path("-") : path, bytes, {input});
}

struct ExportOptions {
  std::string format;
  bool page = false;
  bool crt = false;
};

const std::vector<std::string> kFormats = {"ans", "pcb", "utf8", "html", "png", "bin"};

std::string Exported(const std::vector<std::string>& lines, const std::string& marker, const ExportOptions& options) {
  const kelmar::SectionCells cells =
      options.page ? kelmar::FirstPageCells(lines) : kelmar::TallSectionCells(lines);
  const std::string& f = options.format;
  if (f == "ans") return kelmar::CellsToAnsi(cells, marker);
  if (f == "pcb") return kelmar::CellsToPcb(cells);
  if (f == "utf8") return kelmar::CellsToUtf8(cells);
  if (f == "html") return kelmar::CellsToHtml(cells, marker);
  if (f == "png") return kelmar::CellsToPng(cells, options.crt);
  return kelmar::CellsToBin(cells);
}

// The line of the magazine that holds the marker, from 1.
int MarkerLine(std::string_view magazine, std::string_view marker) {
  int number = 0;
  std::string_view text = kelmar::MagazineText(magazine);
  while (!text.empty()) {
    ++number;
    if (kelmar::TakeLine(text).text == marker) return number;
  }
  return 0;
}

// One section exported; an export problem names the magazine's line and column.
std::string ExportSection(const fs::path& input, const std::string& magazine, const std::string& marker,
                          const ExportOptions& options) {
  const auto lines = kelmar::SectionLines(magazine, marker);
  const std::string shown = kelmar::EscapeBytes(marker);
  if (!lines) throw std::runtime_error(input.string() + " has no section " + shown);
  try {
    return Exported(*lines, marker, options);
  } catch (const kelmar::ExportProblem& problem) {
    throw kelmar::SourceError(input.string(), MarkerLine(magazine, marker) + problem.Row(), problem.Column(),
                              shown + " row " + std::to_string(problem.Row()) + ": " + problem.what());
  }
}

// A section to export is named by its marker; "=End=" and anything not
// "=name=" would export whatever follows the first line that equals it.
void RefuseNoMarker(const std::string& marker) {
  if (marker == kelmar::kEndMarker) {
    throw std::runtime_error("=End= ends every section and opens none: name the section's marker, as in =Cover=");
  }
  if (!kelmar::IsSectionMarker(marker)) {
    throw std::runtime_error(kelmar::QuoteBytes(marker) +
                             " is no section marker: a marker is \"=\", a name, \"=\", as in =Cover=");
  }
}

int Export(const fs::path& input, const std::string& marker, const ExportOptions& options, const fs::path& output) {
  RefuseNoMarker(marker);
  const std::string magazine = ReadInput(input);
  Output(output, ExportSection(input, magazine, marker, options), input);
  return 0;
}

int ExportAll(const fs::path& input, const ExportOptions& options, const fs::path& directory) {
  const std::string magazine = ReadInput(input);
  // One export at a time is held; none shows before all are written.
  kelmar::OutputDirectory out(directory, {input});
  std::set<std::string> used;
  for (const std::string& marker : kelmar::SectionMarkers(magazine)) {
    kelmar::NewFile& file = out.Create(kelmar::ExportName(marker, options.format, used));
    file.Write(ExportSection(input, magazine, marker, options));
    file.Close();
  }
  if (options.format == "html") kelmar::WriteGalleryPage(out, directory, input, magazine);
  out.Commit();
  return 0;
}

// The manifest entry to paste for the imported art, "=stem= SOURCE". Refused,
// before anything is done, unless a manifest reads it back as that marker
// and file; a blank, which ends either there, is the usual reason.
std::string ManifestEntryFor(const fs::path& input, const fs::path& output) {
  const std::string marker = "=" + input.stem().string() + "=";
  const std::string path = output.empty() || output == "-" ? "SOURCE.txt" : output.string();
  const std::string line = marker + " " + path;
  std::string reason = "a blank ends a marker or a file name there";
  try {
    const auto entries = kelmar::ParseManifest(line, input.string());
    if (entries.size() == 1 && entries[0].kind == kelmar::ManifestEntry::Kind::kSection &&
        kelmar::EncodeSourceLine(entries[0].bytes) == marker && entries[0].path == path) {
      return line;
    }
  } catch (const kelmar::SourceError& error) {
    if ((marker + path).find_first_of(" \t") == std::string::npos) reason = error.Message();
  }
  throw std::runtime_error(input.string() + ": a manifest cannot hold the entry \"" + line + "\" for it: " + reason +
                           "; rename the art or the source");
}

int Import(const fs::path& input, bool strict, const fs::path& output) {
  const std::string entry = ManifestEntryFor(input, output);
  kelmar::ImportedArt art;
  std::string source;
  try {
    // A file longer than any art is refused unread.
    std::error_code unknown;
    if (const std::uintmax_t size = fs::file_size(input, unknown); !unknown) kelmar::CheckArtLength(size);
    art = kelmar::ImportArt(ReadInput(input), kelmar::ArtFormOf(input.string()), strict);
    source = kelmar::ArtToSource(art);
  } catch (const kelmar::ArtProblem& problem) {
    throw std::runtime_error(input.string() + ": byte " + std::to_string(problem.Offset()) + ": " + problem.what());
  } catch (const kelmar::ExportProblem& problem) {
    throw std::runtime_error(input.string() + ": row " + std::to_string(problem.Row()) + ", column " +
                             std::to_string(problem.Column()) + ": " + problem.what());
  }
  for (const std::string& warning : art.warnings) std::cerr << input.string() << ": warning: " << warning << "\n";
  Output(output, source, input);
  // The manifest entry to paste, the SAUCE record above it as a comment.
  std::cerr << "# for the manifest:\n";
  if (art.sauce) std::cerr << "# " << input.filename().string() << ": " << kelmar::EncodeSourceLine(kelmar::DescribeSauce(*art.sauce)) << "\n";
  std::cerr << entry << "\n";
  return 0;
}

int Usage(std::ostream& out, int status) {
  out << kUsage;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return Usage(std::cout, 0);
  try {
    if (!args.empty() && args[0] == "pack") {
      fs::path depfile;
      std::vector<std::string> operands;
      for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--depfile" && i + 1 < args.size()) {
          depfile = args[++i];
        } else if (args[i] == "--help") {
          return Usage(std::cout, 0);
        } else {
          operands.push_back(args[i]);
        }
      }
      if (operands.size() == 2) return Pack(operands[0], operands[1], depfile);
    } else if (!args.empty() && args[0] == "unpack" && args.size() == 3) {
      return Unpack(args[1], args[2]);
    } else if (!args.empty() && args[0] == "import") {
      bool strict = false;
      fs::path output;
      std::vector<std::string> operands;
      for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--strict") strict = true;
        else if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
        else operands.push_back(args[i]);
      }
      if (operands.size() == 1) return Import(operands[0], strict, output);
    } else if (!args.empty() && args[0] == "export") {
      ExportOptions options;
      bool all = false;
      fs::path output;
      std::vector<std::string> operands;
      for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--to" && i + 1 < args.size()) options.format = args[++i];
        else if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
        else if (args[i] == "--page") options.page = true;
        else if (args[i] == "--crt") options.crt = true;
        else if (args[i] == "--all") all = true;
        else operands.push_back(args[i]);
      }
      const bool known = std::find(kFormats.begin(), kFormats.end(), options.format) != kFormats.end();
      if (known && all && operands.size() == 1 && !output.empty()) return ExportAll(operands[0], options, output);
      if (known && !all && operands.size() == 2) return Export(operands[0], operands[1], options, output);
    } else if (!args.empty() && args[0] == "check") {
      const bool quiet = args.size() == 3 && args[1] == "--quiet";
      if (args.size() == 2 || quiet) return Check(args.back(), quiet);
    }
  } catch (const kelmar::SourceError& error) {
    std::cerr << error.what() << "\n";  // file:line:column first, where editors look for it
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "kelmar-mag: " << error.what() << "\n";
    return 1;
  }
  return Usage(std::cerr, 2);
}
