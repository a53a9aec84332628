// kelmar-mag: builds the magazine file from its sources, and takes any magazine
// file apart into sources again. The work is done in kelmar_magtool; this
// file runs the command that the command line asks for on the files, and
// reports what stops it.
#include <sysexits.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "magtool/ArtImport.h"
#include "magtool/ArtSource.h"
#include "magtool/ExportFormats.h"
#include "magtool/ExportName.h"
#include "magtool/GalleryPage.h"
#include "magtool/MagazineCheck.h"
#include "files/MagazineText.h"
#include "magtool/MagazinePack.h"
#include "magtool/MagazineUnpack.h"
#include "magtool/MagtoolCommandLine.h"
#include "magtool/MagtoolFiles.h"
#include "magtool/Manifest.h"
#include "process/QuotedBytes.h"
#include "magtool/SectionCells.h"
#include "magtool/ScriptedVisit.h"
#include "magtool/SectionExport.h"
#include "magtool/SourcePadding.h"
#include "magtool/SourceText.h"
#include "magtool/SourceError.h"
#include "magtool/VisitRecording.h"
#include "platform/headless/KeyScript.h"

namespace fs = std::filesystem;

namespace {

// Where a command is, for the message of a problem that stops it: the file
// it reads and, while it exports a section, the section's marker and the
// magazine line that holds it.
struct Place {
  std::string file;
  std::string section;
  int section_line = 0;
};

// The whole of an input file, or an error naming it.
std::string ReadInput(const fs::path& path) {
  try {
    return kelmar::ReadRegularFile(path);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + path.string() + ": " + error.what());
  }
}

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

void WriteFindings(const std::vector<kelmar::Finding>& findings) {
  for (const kelmar::Finding& finding : findings) std::cerr << kelmar::FormatFinding(finding) << "\n";
}

// Packs what check would pass: the faults of the magazine packed are found
// as check finds them, at the places of the sources, and written; an error
// stops the packing unless forced.
int Pack(const fs::path& manifest, const fs::path& output, const fs::path& depfile, bool force) {
  const std::string manifestText = ReadInput(manifest);
  kelmar::InputFiles read{manifest};
  auto readSource = [&](const std::string& relative) {
    fs::path path = manifest.parent_path() / relative;
    if (std::find(read.begin(), read.end(), path) == read.end()) read.push_back(path);
    return kelmar::SourceFile{path.string(), kelmar::ReadRegularFile(path)};
  };
  std::vector<kelmar::LineOrigin> origins;
  std::string magazine = kelmar::PackMagazine(manifestText, manifest.string(), readSource, &origins);
  const std::vector<kelmar::Finding> findings = kelmar::CheckMagazine(magazine, manifest.string(), &origins);
  WriteFindings(findings);
  if (kelmar::HasErrors(findings) && !force) {
    const auto errors = std::count_if(findings.begin(), findings.end(),
                                      [](const kelmar::Finding& f) { return f.severity == kelmar::Severity::kError; });
    throw std::runtime_error("not packed: " + std::to_string(errors) + (errors == 1 ? " error" : " errors") +
                             " above; --force packs it as it is");
  }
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
  const std::string magazine = ReadInput(input);
  DirectoryOutput output(directory, input);
  kelmar::UnpackMagazine(magazine, output);
  output.Finish();
  return 0;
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
  if (!quiet) WriteFindings(findings);
  return kelmar::HasErrors(findings) ? 1 : 0;
}

// Writes the bytes to the file, or to standard output without one.
void Output(const fs::path& path, std::string_view bytes, const fs::path& input) {
  kelmar::WriteWholeFile(path.empty() ? fs::path("-") : path, bytes, {input});
}

struct ExportOptions {
  const kelmar::ExportFormat* format = nullptr;
  bool page = false;
  bool crt = false;
};

std::string Exported(const std::vector<std::string>& lines, const std::string& marker, const ExportOptions& options) {
  const kelmar::SectionCells cells =
      options.page ? kelmar::FirstPageCells(lines) : kelmar::TallSectionCells(lines);
  return options.format->write(cells, marker, options.crt);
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

// One section exported. A cell that the form cannot hold is named at its
// line of the magazine, which is looked for only then.
std::string ExportSection(const fs::path& input, const std::string& magazine, const std::string& marker,
                          const ExportOptions& options, Place& at) {
  const auto lines = kelmar::SectionLines(magazine, marker);
  if (!lines) throw std::runtime_error(input.string() + " has no section " + kelmar::EscapeBytes(marker));
  at.section = marker;
  try {
    return Exported(*lines, marker, options);
  } catch (const kelmar::ExportProblem&) {
    at.section_line = MarkerLine(magazine, marker);
    throw;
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

int Export(const fs::path& input, const std::string& marker, const ExportOptions& options, const fs::path& output,
           Place& at) {
  RefuseNoMarker(marker);
  const std::string magazine = ReadInput(input);
  Output(output, ExportSection(input, magazine, marker, options, at), input);
  return 0;
}

int ExportAll(const fs::path& input, const ExportOptions& options, const fs::path& directory, Place& at) {
  const std::string magazine = ReadInput(input);
  // One export at a time is held; none shows before all are written.
  kelmar::OutputDirectory out(directory, {input});
  std::set<std::string> used;
  for (const std::string& marker : kelmar::SectionMarkers(magazine)) {
    kelmar::NewFile& file = out.Create(kelmar::ExportName(marker, options.format->extension, used));
    file.Write(ExportSection(input, magazine, marker, options, at));
    file.Close();
  }
  if (options.format->name == "html") kelmar::WriteGalleryPage(out, directory, input, magazine);
  out.Commit();
  return 0;
}

// A file's path as a manifest names it: relative to the manifest's
// directory, as far as the names tell (links are not followed).
std::string RelativeToManifest(const fs::path& file, const fs::path& manifest) {
  const fs::path base = fs::absolute(manifest).lexically_normal().parent_path();
  const fs::path target = fs::absolute(file).lexically_normal();
  const fs::path relative = target.lexically_relative(base);
  return relative.empty() ? target.string() : relative.string();
}

// The manifest entry to paste for the imported art, "=stem= SOURCE", the
// source relative to the manifest (without one, to the current directory).
// Refused, before anything is done, unless a manifest reads it back as that
// marker and file; a blank, which ends either there, is the usual reason.
std::string ManifestEntryFor(const fs::path& input, const fs::path& output, const fs::path& manifest) {
  const std::string marker = "=" + input.stem().string() + "=";
  std::string path = "SOURCE.txt";
  if (!output.empty() && output != "-") path = manifest.empty() ? output.string() : RelativeToManifest(output, manifest);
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

int Import(const kelmar::MagtoolCommandLine& command) {
  const fs::path input = command.input, output = command.output, manifest = command.manifest;
  const std::string entry = ManifestEntryFor(input, output, manifest);
  // A file longer than any art is refused unread.
  std::error_code unknown;
  if (const std::uintmax_t size = fs::file_size(input, unknown); !unknown) kelmar::CheckArtLength(size);
  const kelmar::ImportedArt art =
      kelmar::ImportArt(ReadInput(input), kelmar::ArtFormOf(input.string()), command.strict);
  const kelmar::ArtSource source =
      kelmar::ArtToSource(art, command.screen ? kelmar::SourceUse::kScreen : kelmar::SourceUse::kArticle);
  for (const auto* warnings : {&art.warnings, &source.warnings}) {
    for (const std::string& warning : *warnings) std::cerr << input.string() << ": warning: " << warning << "\n";
  }
  Output(output, source.text, input);
  // The manifest entry to paste, the SAUCE record above it as a comment.
  std::cerr << (manifest.empty() ? "# for a manifest in the current directory (--manifest names another):\n"
                                 : "# for " + manifest.string() + ":\n");
  if (art.sauce) std::cerr << "# " << input.filename().string() << ": " << kelmar::EncodeSourceLine(kelmar::DescribeSauce(*art.sauce)) << "\n";
  std::cerr << entry << "\n";
  return 0;
}

// Pads article sources in place, every one or none. A manifest stands for
// the sources of its articles; the manifests are read, never written.
int Pad(const std::vector<std::string>& sources) {
  kelmar::InputFiles manifests;
  std::vector<fs::path> targets;
  std::set<fs::path> seen;
  auto add = [&](const fs::path& path) {
    std::error_code ignored;
    const fs::path canonical = fs::weakly_canonical(path, ignored);
    if (seen.insert(canonical.empty() ? path : canonical).second) targets.push_back(path);
  };
  for (const std::string& source : sources) {
    const std::string text = ReadInput(source);
    if (!kelmar::OpensAsManifest(text)) {
      add(source);
      continue;
    }
    manifests.push_back(source);
    const fs::path directory = fs::path(source).parent_path();
    for (const std::string& article : kelmar::ArticleSources(kelmar::ParseManifest(text, source))) {
      add(directory / article);
    }
  }
  kelmar::NewFiles out(manifests);
  std::vector<std::string> done;
  for (const fs::path& target : targets) {
    const std::string name = target.string();
    const kelmar::PaddedSource padded = kelmar::PadSource(ReadInput(target), name);
    if (!padded.short_of.Empty()) {
      std::cerr << name << ": warning: still short of column 79, a colour code cut off at the end or no room "
                           "left in the 255 bytes that the reader keeps of a line, on "
                << padded.short_of.Text("line", "lines") << "\n";
    }
    if (padded.padded == 0) continue;
    out.Create(target).Write(padded.text);
    done.push_back(name + ": " + std::to_string(padded.padded) + (padded.padded == 1 ? " line" : " lines") +
                   " padded to column 79");
  }
  out.Commit();
  for (const std::string& line : done) std::cerr << line << "\n";
  return 0;
}

// Seconds with three decimals, as the recording counts them.
std::string Seconds(kelmar::Milliseconds time) {
  std::string millis = std::to_string(time % 1000);
  return std::to_string(time / 1000) + "." + std::string(3 - millis.size(), '0') + millis;
}

// The time of day at a moment, as the PC's clock would have told it.
kelmar::TimeOfDay TimeOfDayAt(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!::localtime_r(&time, &local)) return {};
  return {local.tm_hour, local.tm_min, local.tm_sec, 0};
}

int Record(const kelmar::MagtoolCommandLine& command) {
  const fs::path input = command.input;
  const std::string magazine = ReadInput(input);
  const std::int64_t start = command.time ? *command.time : static_cast<std::int64_t>(std::time(nullptr));
  kelmar::VisitPlan plan{input.string(), kelmar::ParseKeyScript(command.keys), std::nullopt, TimeOfDayAt(start)};
  if (!command.marker.empty()) plan.show = command.marker;
  const kelmar::ScriptedVisit visit = kelmar::RunScriptedVisit(plan);
  std::string bytes;
  if (kelmar::RecordingFormOf(command.output) == kelmar::RecordingForm::kCast) {
    bytes = kelmar::CastOfVisit(visit, start, magazine, input.string());
  } else {
    kelmar::GifRecordingOptions options;
    options.shape = command.crt ? kelmar::PictureShape::kCrt : kelmar::PictureShape::kSquarePixels;
    options.loop = command.loop;
    bytes = kelmar::GifOfVisit(visit, options);
  }
  Output(command.output, bytes, input);
  if (visit.keys_ran_out) {
    std::cerr << "kelmar-mag: the keys ran out before the reader ended; the recording stops at " << Seconds(visit.end)
              << " s\n";
  }
  return 0;
}

// The one line that a problem stopping a command writes on standard error.
// A fault in a source, or a cell of a section that the export's form cannot
// hold, starts with file:line:column, where editors and build logs look for
// it; a fault in art names the art file and its byte, or the row and column
// of the picture; anything else is the program's name and the words.
std::string ProblemMessage(const std::exception& problem, const Place& at) {
  if (dynamic_cast<const kelmar::SourceError*>(&problem)) return problem.what();
  if (const auto* art = dynamic_cast<const kelmar::ArtProblem*>(&problem)) {
    return "kelmar-mag: " + at.file + ": byte " + std::to_string(art->Offset()) + ": " + art->what();
  }
  if (const auto* cell = dynamic_cast<const kelmar::ExportProblem*>(&problem)) {
    const std::string row = std::to_string(cell->Row());
    if (at.section.empty()) {
      return "kelmar-mag: " + at.file + ": row " + row + ", column " + std::to_string(cell->Column()) + ": " +
             cell->what();
    }
    return kelmar::SourceError(at.file, at.section_line + cell->Row(), cell->Column(),
                               kelmar::EscapeBytes(at.section) + " row " + row + ": " + cell->what())
        .what();
  }
  return std::string("kelmar-mag: ") + problem.what();
}

int Run(const kelmar::MagtoolCommandLine& command, Place& at) {
  using Action = kelmar::MagtoolCommandLine::Action;
  const ExportOptions options{command.format, command.page, command.crt};
  switch (command.action) {
    case Action::kPack:
      return Pack(command.input, command.output, command.depfile, command.force);
    case Action::kUnpack:
      return Unpack(command.input, command.output);
    case Action::kCheck:
      return Check(command.input, command.quiet);
    case Action::kImport:
      return Import(command);
    case Action::kPad:
      return Pad(command.sources);
    case Action::kExport:
      return Export(command.input, command.marker, options, command.output, at);
    case Action::kExportAll:
      return ExportAll(command.input, options, command.output, at);
    case Action::kRecord:
      return Record(command);
    case Action::kHelp:
    case Action::kUsageError:
      break;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using Action = kelmar::MagtoolCommandLine::Action;
  const kelmar::MagtoolCommandLine command = kelmar::ParseMagtoolCommandLine({argv + 1, argv + argc});
  if (command.action == Action::kHelp) {
    std::cout << kelmar::MagtoolHelpText();
    return 0;
  }
  if (command.action == Action::kUsageError) {
    std::cerr << "kelmar-mag: " << command.error << "\n" << kelmar::MagtoolUsage();
    return EX_USAGE;
  }
  Place at;
  at.file = command.input;
  try {
    return Run(command, at);
  } catch (const std::exception& problem) {
    std::cerr << ProblemMessage(problem, at) << "\n";
    return 1;
  }
}
