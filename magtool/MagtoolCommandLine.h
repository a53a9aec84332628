#pragma once
// What kelmar-mag's command line asks for: one command with its files and
// options, the help, or a usage error saying what was wrong, all found
// before any file is touched. A word that is no option of its command is
// one of its files, whatever it starts with: "-" names standard output
// where an output may be, and "--" is a name like any other.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "magtool/ExportFormats.h"

namespace kelmar {

struct MagtoolCommandLine {
  enum class Action { kHelp, kPack, kUnpack, kCheck, kImport, kExport, kExportAll, kPad, kRecord, kUsageError };
  Action action = Action::kUsageError;
  std::string input;    // MANIFEST, IN.dat, FILE, ART or MAGAZINE
  std::vector<std::string> sources;  // pad: each SOURCE, a manifest or a section source
  std::string output;   // OUT.dat or DIR, or what -o names: "" without it, "-" for standard output
  std::string depfile;  // pack --depfile FILE; "" for none
  std::string marker;   // export: the section's marker; record --show: the one section shown
  const ExportFormat* format = nullptr;  // export --to
  std::string keys;     // record --keys: the key script, read without fault
  std::optional<std::int64_t> time;  // record --time: the start, in Unix seconds
  bool quiet = false;   // check: no findings written
  bool strict = false;  // import: a bright background refused
  bool screen = false;  // import: an art screen, its rows not padded
  std::string manifest;  // import --manifest: the entry suggested relative to it; "" for the current directory
  bool force = false;   // pack: packed despite errors the check finds
  bool page = false;    // export: the pager's first page
  bool crt = false;     // export, record to a GIF: the 4:3 shape
  bool loop = false;    // record to a GIF: played again and again
  std::string error;    // for kUsageError: what was wrong
};

MagtoolCommandLine ParseMagtoolCommandLine(const std::vector<std::string>& arguments);

// The forms of the commands, as a usage error shows them.
std::string MagtoolUsage();
// The forms and what each command does, for --help.
std::string MagtoolHelpText();

}  // namespace kelmar
