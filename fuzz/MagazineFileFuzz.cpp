// The text-file reader and the section extraction over arbitrary magazine
// bytes. The input is written as the magazine in a private directory; every
// section extracted from it, and every line read from it, must be what the
// magazine tool's own reading of the same bytes says (its line split, with
// lines cut after 255 characters). The magazine must stay unchanged, the
// section file must be the only file written, and no descriptor may stay
// open behind the reader's back.
//
// Input: the magazine bytes, then (taken from the end) one byte that can move
// them behind a filler of almost a whole read buffer (when it is 7 modulo 8,
// up to 31 bytes before the edge as the rest of it says), so that line ends,
// cut lines and Ctrl-Z also fall on the edge of a buffer refill, and four
// bytes that seed the order of the line reads.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fuzzer/FuzzedDataProvider.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files/TextFile.h"
#include "fuzz/FuzzCheck.h"
#include "process/ProgramEnd.h"
#include "shell/ExtractSection.h"
#include "shell/MagazineFiles.h"
#include "files/MagazineText.h"

namespace kelmar {
namespace {

using fuzz::Check;
using fuzz::Fault;

constexpr char kAppendFileName[] = "append.dat";
constexpr std::size_t kMaxLine = Line::kMaxLength;

std::string& Directory() {
  static std::string path;
  return path;
}

// What a failure stop reported.
std::string& Report() {
  static std::string report;
  return report;
}

std::string ReadWhole(const char* name) {
  std::string bytes;
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fault(std::string("cannot open ") + name + ": " + std::strerror(errno));
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fault(std::string("cannot read ") + name);
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void WriteWhole(const char* name, std::string_view bytes) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fault(std::string("cannot create ") + name);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fault(std::string("cannot write ") + name);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

// The names in the working directory, sorted.
std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (!dir) Fault("cannot list the working directory");
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

int OpenDescriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
}

void RemoveDirectory() {
  if (Directory().empty()) return;
  for (const char* name : {kMagazineFileName, kSectionFileName, kAppendFileName}) ::unlink(name);
  ::chdir("/");
  ::rmdir(Directory().c_str());
}

// The target works in a directory of its own, so the paths that libFuzzer
// is given (corpus directories, inputs, where to write what it finds) are
// made absolute first.
void MakePathsAbsolute(int argc, char** argv) {
  static std::vector<std::string> kept;
  kept.reserve(static_cast<std::size_t>(argc));
  const std::string here = std::filesystem::current_path().string() + "/";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::size_t path_at = 0;
    if (arg.starts_with("-")) {
      const std::size_t equals = arg.find('=');
      if (equals == std::string::npos) continue;
      const std::string flag = arg.substr(0, equals);
      if (flag != "-artifact_prefix" && flag != "-exact_artifact_path" && flag != "-dict") continue;
      path_at = equals + 1;
    }
    if (path_at >= arg.size() || arg[path_at] == '/') continue;
    kept.push_back(arg.substr(0, path_at) + here + arg.substr(path_at));
    argv[i] = kept.back().data();
  }
}

// The lines of the magazine as the reader must see them.
std::vector<std::string> ExpectedLines(std::string_view magazine) {
  std::vector<std::string> lines;
  for (std::string_view text = MagazineText(magazine); !text.empty();) {
    lines.emplace_back(TakeLine(text).text.substr(0, kMaxLine));
  }
  return lines;
}

std::string ExpectedSection(const std::vector<std::string>& lines, const Line& marker) {
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != marker.View()) ++i;
  if (i == lines.size()) return std::string(MissingSectionNote(marker, kMagazineFileName).View()) + "\r\n";
  std::string section;
  for (++i; i < lines.size() && lines[i] != kEndMarker; ++i) section += lines[i] + "\r\n";
  return section;
}

// Almost a whole read buffer of short lines, its end `before_edge` bytes
// short of the buffer's edge.
std::string Filler(std::size_t before_edge) {
  std::string filler(TextFile::kReadBufferSize - before_edge, '.');
  for (std::size_t i = 78; i + 1 < filler.size(); i += 80) {
    filler[i] = '\r';
    filler[i + 1] = '\n';
  }
  return filler;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes.substr(0, 80)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void CheckExtractions(const std::vector<std::string>& lines) {
  std::vector<Line> markers = {Line(kCoverMarker), Line(kBackgroundMarker), Line(kGoodbyeMarker),
                               Line(""), Line(kEndMarker)};
  // Markers the magazine holds, so that the copying paths are taken too.
  int taken = 0;
  for (const std::string& line : lines) {
    if (!line.empty() && line.front() == '=' && taken < 3) {
      markers.emplace_back(line);
      ++taken;
    }
  }
  if (!lines.empty()) markers.emplace_back(lines.back());
  SectionFiles files;
  for (const Line& marker : markers) {
    ExtractSection(files, marker);
    const std::string section = ReadWhole(kSectionFileName);
    const std::string expected = ExpectedSection(lines, marker);
    if (section != expected) {
      Fault("section " + Printable(marker.View()) + ": got \"" + Printable(section) +
            "\", expected \"" + Printable(expected) + "\"");
    }
  }
}

// Reads the magazine line by line in an order the seed picks: ReadLine,
// SkipLine and AtEnd must agree with the expected lines at every step.
// The first `skipped` lines (a filler) are skipped at once after each open.
void CheckLineReads(const std::vector<std::string>& lines, std::size_t skipped, std::uint32_t seed) {
  std::minstd_rand random(seed | 1);
  static TextFile file(kMagazineFileName);
  std::size_t next = 0;
  auto open = [&] {
    file.OpenRead();
    for (next = 0; next < skipped; ++next) file.SkipLine();
  };
  open();
  const std::size_t steps = 2 * (lines.size() - std::min(skipped, lines.size())) + 8;
  Line line;
  for (std::size_t step = 0; step < steps; ++step) {
    switch (random() % 8) {
      case 0:
      case 1:
      case 2:
        file.ReadLine(line);
        if (line.View() != (next < lines.size() ? std::string_view(lines[next]) : "")) {
          Fault("ReadLine " + std::to_string(next) + ": got \"" + Printable(line.View()) + "\"");
        }
        ++next;
        break;
      case 3:
      case 4:
        file.SkipLine();
        ++next;
        break;
      case 5:
      case 6:
        Check(file.AtEnd() == (next >= lines.size()), [&] { return "AtEnd at line " + std::to_string(next); });
        break;
      default:
        if (random() % 4 == 0) open();  // reading starts again at the first line
        break;
    }
  }
  file.CloseFile();
}

// Appending to a copy of the magazine: a Ctrl-Z among its last 128 bytes
// cuts it there, then the line follows, cut after 255 characters.
void CheckAppend(std::string_view magazine, std::string_view text) {
  WriteWhole(kAppendFileName, magazine);
  static TextFile file(kAppendFileName);
  file.OpenAppend();
  file.WriteLine(text);
  file.CloseFile();
  std::string expected(magazine);
  const std::size_t scan_from = expected.size() > 128 ? expected.size() - 128 : 0;
  if (std::size_t z = expected.find('\x1A', scan_from); z != std::string::npos) expected.resize(z);
  expected += text.substr(0, kMaxLine);
  expected += "\r\n";
  Check(ReadWhole(kAppendFileName) == expected, "OpenAppend and WriteLine");
  file.DeleteFile();
}

}  // namespace
}  // namespace kelmar

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace kelmar;
  MakePathsAbsolute(*argc, *argv);
  // In memory where there is such a file system: the target mostly opens,
  // empties and writes small files, which a disk's file system makes slow.
  std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) base = tmp;
  std::string pattern = base + "/kelmar-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) Fault("cannot make a working directory");
  Directory() = pattern;
  if (::chdir(pattern.c_str()) != 0) Fault("cannot enter the working directory");
  std::atexit(RemoveDirectory);
  // A failure stop ends the run in an exception that the target reports.
  static ScopedProgramEndHooks hooks(CapturingHooks(Report()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  FuzzedDataProvider input(data, size);
  const std::uint8_t placing = input.ConsumeIntegral<std::uint8_t>();
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  std::string magazine = input.ConsumeRemainingBytesAsString();
  std::size_t filler_lines = 0;
  if (placing % 8 == 7) {  // one input in eight: they are slow
    const std::string filler = Filler(placing / 8);
    filler_lines = static_cast<std::size_t>(std::count(filler.begin(), filler.end(), '\n'));
    magazine = filler + magazine;
  }

  const int descriptors = OpenDescriptors();
  WriteWhole(kMagazineFileName, magazine);
  const std::vector<std::string> lines = ExpectedLines(magazine);
  try {
    CheckExtractions(lines);
    CheckLineReads(lines, filler_lines, seed);
    CheckAppend(magazine.substr(0, 4096), magazine.substr(magazine.size() > 300 ? magazine.size() - 300 : 0));
  } catch (const ProgramExit& exit) {
    Fault("a failure stop, status " + std::to_string(exit.status) + ": " + Report());
  }
  Check(ReadWhole(kMagazineFileName) == magazine, "the magazine changed");
  const std::vector<std::string> names = DirectoryNames();
  Check(names == std::vector<std::string>{kSectionFileName, kMagazineFileName},
        "files other than the magazine and the section file were left");
  Check(OpenDescriptors() == descriptors, "a descriptor was left open");
  return 0;
}
