// magtool: builds the magazine file from its sources, and takes any magazine
// file apart into sources again. The work is done in kelmar_magtool; this
// file reads the command line and the files.
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/magtool/MagazineCheck.h"
#include "tools/magtool/MagazinePack.h"
#include "tools/magtool/MagazineUnpack.h"
#include "tools/magtool/MagtoolFiles.h"
#include "tools/magtool/Manifest.h"
#include "tools/magtool/SourceError.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: magtool pack [--depfile FILE] MANIFEST OUT.dat\n"
    "       magtool unpack IN.dat DIR\n"
    "       magtool check [--quiet] FILE\n"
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
    "        status is 1 for any error, 0 with warnings only.\n";

// Writes a whole file through a temporary and a rename, so that a failed run
// never leaves a half-written magazine that make would take for up to date.
void ReplaceFile(const fs::path& path, std::string_view bytes) {
  kelmar::NewFile file(path);
  file.Write(bytes);
  file.Commit();
}

// Writes the unpacking into the directory as it comes: one source file at a
// time, the manifest last, so a large magazine is never held twice.
class DirectoryOutput : public kelmar::UnpackOutput {
 public:
  explicit DirectoryOutput(const fs::path& directory)
      : directory_(directory), manifest_(directory_.Create("sections.list")) {}
  void Manifest(std::string_view text) override { manifest_->Write(text); }
  void BeginSource(const std::string& name) override {
    if (source_) source_->Commit();
    source_ = directory_.Create(name);
  }
  void Source(std::string_view text) override { source_->Write(text); }
  void Finish() {
    if (source_) source_->Commit();
    manifest_->Commit();
  }

 private:
  kelmar::OutputDirectory directory_;
  std::unique_ptr<kelmar::NewFile> manifest_;
  std::unique_ptr<kelmar::NewFile> source_;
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
  std::vector<std::string> read{manifest.string()};
  auto readSource = [&](const std::string& relative) {
    fs::path path = manifest.parent_path() / relative;
    read.push_back(path.string());
    return kelmar::SourceFile{path.string(), kelmar::ReadRegularFile(path)};
  };
  std::string magazine = kelmar::PackMagazine(manifestText, manifest.string(), readSource);
  ReplaceFile(output, magazine);
  if (!depfile.empty()) {
    std::string rule = MakeEscaped(output.string()) + ":";
    for (const auto& name : read) rule += " \\\n  " + MakeEscaped(name);
    ReplaceFile(depfile, rule + "\n");
  }
  return 0;
}

int Unpack(const fs::path& input, const fs::path& directory) {
  std::string magazine;
  try {
    magazine = kelmar::ReadRegularFile(input);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + input.string() + ": " + error.what());
  }
  DirectoryOutput output(directory);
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

// A manifest is what the manifest reader takes; anything else is a magazine.
bool IsManifest(const std::string& text, const std::string& name) {
  try {
    return !kelmar::ParseManifest(text, name).empty();
  } catch (const kelmar::SourceError&) {
    return false;
  }
}

int Check(const fs::path& input, bool quiet) {
  const std::string text = ReadInput(input);
  std::vector<kelmar::Finding> findings;
  if (IsManifest(text, input.string())) {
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
    } else if (!args.empty() && args[0] == "check") {
      const bool quiet = args.size() == 3 && args[1] == "--quiet";
      if (args.size() == 2 || quiet) return Check(args.back(), quiet);
    }
  } catch (const kelmar::SourceError& error) {
    std::cerr << error.what() << "\n";  // file:line:column first, where editors look for it
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "magtool: " << error.what() << "\n";
    return 1;
  }
  return Usage(std::cerr, 2);
}
