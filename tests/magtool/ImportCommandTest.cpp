// kelmar-mag import as a person runs it, on art made to break it and on
// names that a manifest cannot hold: a clean refusal (status 1, the file
// and the byte named, a hint, nothing written, no input byte raw on the
// terminal) or a picture of bounded height, in bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDirectory.h"
#include "magtool/Manifest.h"
#include "magtool/Sauce.h"

namespace fs = std::filesystem;

namespace kelmar {
namespace {

using testing::ReadFile;
using testing::TempDirectory;
using testing::WriteFile;

// AddressSanitizer reserves terabytes of address space for its shadow, so
// a sanitized run gets no limit on it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The address space a run may take: the tool with its libraries takes
// about 20 MB, the largest art below 20 MB more. Ten bytes took 194 MB
// when a cursor move far down made the whole picture up front.
constexpr rlim_t kAddressSpace = rlim_t{128} << 20;

struct Result {
  int status = -1;  // exit status, or 128 + signal number
  std::string err;  // standard error
};

// Runs kelmar-mag with the arguments, within the address space above.
Result RunMagtool(const std::vector<std::string>& arguments) {
  std::vector<std::string> strings{"kelmar-mag"};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const fs::path errors = fs::current_path() / "stderr";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_RDWR);
    if (err < 0 || null < 0 || ::dup2(err, 2) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 0) < 0) ::_exit(126);
    if (!kSanitized) {
      const rlimit space{kAddressSpace, kAddressSpace};
      ::setrlimit(RLIMIT_AS, &space);
    }
    const rlimit cpu{20, 20};  // a run that loops is ended, not waited for
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::execv(KELMAR_MAGTOOL, argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return {};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(errors)};
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A file of `size` bytes 00h without writing them: a hole.
void MakeSparse(const fs::path& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// Whether every byte is printable ASCII or LF.
bool Printable(const std::string& text) {
  for (char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

std::string SauceOf(std::uint16_t lines, std::uint32_t size) {
  Sauce sauce;
  sauce.lines = lines;
  return WriteSauce(sauce, size);
}

TEST(ImportCommand, HostileArtIsRefusedAtItsByteOrGivesBoundedRows) {
  const struct {
    const char* what;
    std::string art;     // the file's bytes, or
    off_t nuls = 0;      // the file a hole of so many bytes
    std::string refusal;  // after "kelmar-mag: FILE: "; empty: imported
    int rows = 0;         // the lines of the source imported
  } rows[] = {
      {"2200 moves far down, then a glyph", Repeated("\x1B[999999B", 2200) + "x", 0,
       "byte 19800: a glyph on row 2199997801, below the 65535 rows that art can have; import the art in parts"},
      {"27 moves far down, then a glyph", Repeated("\x1B[999999B", 27) + "x", 0, "byte 243: a glyph on row 26999974,"},
      {"one move far down, then a glyph", "\x1B[999999Bx", 0, "byte 9: a glyph on row 1000000,"},
      {"a glyph on the last row", "\x1B[65534Bx", 0, "", 65535},
      {"a glyph below the last row", "\x1B[65535Bx", 0, "byte 8: a glyph on row 65536,"},
      // 00h draws a blank, so a run of them is rows of blanks.
      {"6 MB of 00h", "", 6'000'000, "byte 5242800: a glyph on row 65536,"},
      {"1 GB of 00h", "", off_t{1} << 30,
       "byte 67108864: the file goes on past 64 MiB, more than art can take; import the art in parts"},
      {"a SAUCE record of 65535 lines", std::string("x").append(SauceOf(65535, 1)), 0, "", 65535},
      {"a sequence of 20 MB", std::string("\x1B[").append(20'000'000, ';').append("H"), 0,
       "byte 0: \"\\x1B[;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;\"... is not taken"},
      {"a sequence ended by an escape that opens a title", "a\x1B[1\x1B]0;PWNED\x07", 0,
       "byte 1: \"\\x1B[1\\x1B\" is no control sequence"},
  };
  for (const auto& row : rows) {
    TempDirectory dir;
    const fs::path art = dir.Path() / "art.ans", source = dir.Path() / "art.txt";
    if (row.nuls > 0) {
      MakeSparse(art, row.nuls);
    } else {
      WriteFile(art, row.art);
    }
    const Result run = RunMagtool({"import", art.string(), "-o", source.string()});
    EXPECT_TRUE(Printable(run.err)) << row.what;
    EXPECT_LT(run.err.size(), 1000u) << row.what;
    if (row.refusal.empty()) {
      EXPECT_EQ(run.status, 0) << row.what << ": " << run.err;
      ASSERT_TRUE(fs::exists(source)) << row.what;
      const std::string text = ReadFile(source);
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), row.rows) << row.what;
    } else {
      EXPECT_EQ(run.status, 1) << row.what;
      EXPECT_TRUE(run.err.starts_with("kelmar-mag: " + art.string() + ": " + row.refusal)) << row.what << ": " << run.err;
      EXPECT_FALSE(fs::exists(source)) << row.what;
    }
  }
}

// The entry that import suggests names the source as the manifest finds
// it: relative to --manifest, else to the current directory; a name that
// a manifest cannot hold is refused before anything is written.
TEST(ImportCommand, SuggestsAnEntryRelativeToTheManifestOrRefusesANameItCannotHold) {
  const struct {
    const char* art;
    const char* source;
    const char* manifest;  // --manifest, or none
    const char* refusal;   // after "a manifest cannot hold the entry "; empty: imported
    const char* path;      // imported: the source as the entry names it
  } rows[] = {
      {"my art.ans", "art.txt", "", "\"=my art= art.txt\" for it: a blank ends a marker or a file name there; rename",
       ""},
      {"art.ans", "my art.txt", "", "\"=art= my art.txt\" for it: a blank ends a marker or a file name there; rename",
       ""},
      {"art.ans", "art none", "", "\"=art= art none\" for it: a blank ends", ""},  // would read as the line end "none"
      {"End.ans", "end.txt", "", "\"=End= end.txt\" for it: =End= cannot open a section; rename", ""},
      {"art-1.ans", "art-1.txt", "", "", "art-1.txt"},
      {"art-1.ans", "mag/sections/art-1.txt", "", "", "mag/sections/art-1.txt"},
      {"art-1.ans", "mag/sections/art-1.txt", "mag/sections.list", "", "sections/art-1.txt"},
      {"art-1.ans", "mag/./sections/art-1.txt", "./mag/../mag/issue.list", "", "sections/art-1.txt"},
      {"art-1.ans", "art-1.txt", "mag/sections.list", "", "../art-1.txt"},
  };
  for (const auto& row : rows) {
    TempDirectory dir;
    WriteFile(row.art, "\x1B[1;31mred");
    fs::create_directories("mag/sections");
    std::vector<std::string> arguments{"import", row.art, "-o", row.source};
    if (*row.manifest) arguments.insert(arguments.end(), {"--manifest", row.manifest});
    const Result run = RunMagtool(arguments);
    if (*row.refusal) {
      EXPECT_EQ(run.status, 1) << row.art;
      EXPECT_TRUE(run.err.starts_with("kelmar-mag: " + std::string(row.art) + ": a manifest cannot hold the entry " +
                                      row.refusal))
          << run.err;
      EXPECT_FALSE(fs::exists(row.source)) << row.source;
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile(row.source).starts_with("@X0Cred@X07 ")) << ReadFile(row.source);
    // The entry, the last line, reads back as the marker and the source;
    // the comment above it says which manifest it is for.
    const std::string entry = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
    const std::vector<ManifestEntry> entries = ParseManifest(entry, "entry");
    ASSERT_EQ(entries.size(), 1u) << entry;
    EXPECT_EQ(entries[0].bytes, "=art-1=");
    EXPECT_EQ(entries[0].path, row.path);
    const std::string for_whom = *row.manifest ? "# for " + std::string(row.manifest) + ":\n"
                                               : "# for a manifest in the current directory (--manifest names another):\n";
    EXPECT_NE(run.err.find(for_whom + entry), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace kelmar
