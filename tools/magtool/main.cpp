// kelmar-mag: builds the magazine file from its sources, and takes any magazine
// file apart into sources again. The work is done in kelmar_magtool; this
// file reads the command line and the files.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/magtool/MagazinePack.h"
#include "tools/magtool/MagazineUnpack.h"
#include "tools/magtool/SourceError.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: kelmar-mag pack [--depfile FILE] MANIFEST OUT.dat\n"
    "       kelmar-mag unpack IN.dat DIR\n"
    "\n"
    "pack    builds the magazine file OUT.dat (code page 437, CR LF) from MANIFEST\n"
    "        and the section sources it names (UTF-8, LF), relative to MANIFEST.\n"
    "        --depfile writes the files read as a make rule, for the build.\n"
    "unpack  writes DIR/sections.list and DIR/sections/*.txt for any magazine\n"
    "        file; packing them gives the same bytes back.\n";

// Reads the whole file as raw bytes, with no line end translation. The error holds only the
// system's reason and no path; Pack adds the path for the manifest and Unpack for its input.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error(std::strerror(errno));
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows in
  // the check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

// Writes through a temporary file and a rename, so that a failed run never
// leaves a half-written magazine that make would take for up to date.
void ReplaceFile(const fs::path& path, const std::string& bytes) {
  // The temporary file lies beside its target, which keeps the rename within one directory.
  fs::path temporary = path;
  temporary += ".tmp";
  WriteFile(temporary, bytes);
  fs::rename(temporary, path);
}

std::string MakeEscaped(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// The output is replaced only after PackMagazine has returned, so an error in the manifest or a
// source leaves the old magazine in place. The depfile comes last and is skipped when its path is
// empty.
int Pack(const fs::path& manifest, const fs::path& output, const fs::path& depfile) {
  std::string manifestText;
  try {
    manifestText = ReadFile(manifest);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + manifest.string() + ": " + error.what());
  }
  // The manifest is an input of the build as well, so it heads the list; readSource adds each
  // source as it is asked for.
  std::vector<std::string> read{manifest.string()};
  auto readSource = [&](const std::string& relative) {
    fs::path path = manifest.parent_path() / relative;
    read.push_back(path.string());
    return kelmar::SourceFile{path.string(), ReadFile(path)};
  };
  std::string magazine = kelmar::PackMagazine(manifestText, manifest.string(), readSource);
  ReplaceFile(output, magazine);
  if (!depfile.empty()) {
    std::string rule = MakeEscaped(output.string()) + ":";
    // Each name goes on its own line, joined to the one before by a backslash and a newline, so
    // that make reads a single rule.
    for (const auto& name : read) rule += " \\\n  " + MakeEscaped(name);
    ReplaceFile(depfile, rule + "\n");
  }
  return 0;
}

// Files already in the directory are overwritten if they share a name with a new one and otherwise
// stay. The writes go straight to their targets, so a failure midway leaves the files written up
// to then.
int Unpack(const fs::path& input, const fs::path& directory) {
  std::string magazine;
  try {
    magazine = ReadFile(input);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + input.string() + ": " + error.what());
  }
  kelmar::UnpackedMagazine unpacked = kelmar::UnpackMagazine(magazine);
  fs::create_directories(directory);
  WriteFile(directory / "sections.list", unpacked.manifest);
  for (const auto& source : unpacked.sources) {
    fs::path path = directory / source.name;
    // Source names carry a subdirectory, which must exist before the file can be opened. The call
    // does nothing when it is already there.
    fs::create_directories(path.parent_path());
    WriteFile(path, source.text);
  }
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
      // Any other number of operands falls through to the usage text at the end.
      if (operands.size() == 2) return Pack(operands[0], operands[1], depfile);
    } else if (!args.empty() && args[0] == "unpack" && args.size() == 3) {
      return Unpack(args[1], args[2]);
    }
  } catch (const kelmar::SourceError& error) {
    std::cerr << error.what() << "\n";  // file:line:column first, where editors look for it
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "kelmar-mag: " << error.what() << "\n";
    return 1;
  }
  // Reached only when the command line fits no command. Failures while packing or unpacking have
  // returned 1 above, so status 2 tells a wrong call from failed work.
  return Usage(std::cerr, 2);
}
