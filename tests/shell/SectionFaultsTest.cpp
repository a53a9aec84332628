// The failures of an extraction, caused for real in a child process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/MagazineFiles.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::ReadFile;
using testing::RunProcess;
using testing::TempDirectory;
using testing::WriteFile;

const std::string kDriver = EXTRACT_DRIVER;
const std::string kMagazine = "=A=\r\n" + std::string(100, 'm') + "\r\n=End=\r\n";

bool HaveProgram(const char* name) {
  return RunProcess({"sh", "-c", std::string("command -v ") + name + " >/dev/null"}).status == 0;
}

// Runs the driver as an unprivileged user, so that file permissions hold
// even when the tests run as root.
std::vector<std::string> AsNobody(std::vector<std::string> argv) {
  if (::geteuid() != 0) return argv;
  std::vector<std::string> full = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

struct FaultCase {
  const char* name;
  std::function<void()> setup;
  std::vector<std::string> argv;
  int status;
  const char* operation;  // SSSS of the place
};

TEST(SectionFaults, EachFailureStopsWithItsReport) {
  const FaultCase cases[] = {
      {"missing magazine", [] { std::filesystem::remove(kMagazineFileName); }, {kDriver, "=A="}, 2, "0001"},
      {"section file read-only",
       [] {
         WriteFile(kSectionFileName, "old");
         std::filesystem::permissions(kSectionFileName, std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
       },
       AsNobody({kDriver, "=A="}), 5, "0002"},
      {"section file is a directory", [] { std::filesystem::create_directory(kSectionFileName); },
       {kDriver, "=A="}, 5, "0002"},
      {"section file is a symbolic link",
       [] { WriteFile("precious", "keep"); std::filesystem::create_symlink("precious", kSectionFileName); },
       {kDriver, "=A="}, 5, "0002"},
      {"section file is a hard link",
       [] { WriteFile("precious", "keep"); std::filesystem::create_hard_link("precious", kSectionFileName); },
       {kDriver, "=A="}, 5, "0002"},
      {"magazine unreadable",
       [] { std::filesystem::permissions(kMagazineFileName, std::filesystem::perms::owner_write); },
       AsNobody({kDriver, "=A="}), 5, "0001"},
      // Read and enter for everyone, write for no one: the driver cannot
      // create the section file whether it runs as the directory's owner
      // or, under root, as nobody.
      {"directory not writable",
       [] { std::filesystem::permissions(".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                  std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec); },
       AsNobody({kDriver, "=A="}), 5, "0002"},
  };
  for (const FaultCase& c : cases) {
    TempDirectory dir;
    WriteFile(kMagazineFileName, kMagazine);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(kMagazineFileName, 65534, 65534), 0) << c.name;
    }
    c.setup();
    auto result = RunProcess(c.argv);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.output;
    EXPECT_TRUE(result.output.starts_with("Runtime error " + std::string(c.status < 10 ? "00" : "") +
                                          std::to_string(c.status) + " at " + c.operation + ":"))
        << c.name << ": " << result.output;
    EXPECT_TRUE(result.output.ends_with(".\r\n")) << c.name;
    std::filesystem::permissions(".", std::filesystem::perms::owner_all);
    if (std::filesystem::exists(kMagazineFileName)) {
      std::filesystem::permissions(kMagazineFileName, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add);
    }
    if (std::filesystem::exists(kMagazineFileName)) {
      EXPECT_EQ(ReadFile(kMagazineFileName), kMagazine) << c.name;
    }
    if (std::filesystem::exists("precious")) {
      EXPECT_EQ(ReadFile("precious"), "keep") << c.name;
    }
  }
}

TEST(SectionFaults, FullDiskIsDiskWriteError) {
  TempDirectory dir;
  WriteFile(kMagazineFileName, kMagazine);
  // A file may grow to 50 bytes only, and going past it is an error rather
  // than a signal: the body's 102 bytes fail at the flush.
  auto result = RunProcess({"sh", "-c", "trap '' XFSZ; exec prlimit --fsize=50 \"$0\" =A=", kDriver});
  EXPECT_EQ(result.status, 101) << result.output;
  EXPECT_TRUE(result.output.starts_with("Runtime error 101 at 0008:")) << result.output;
  EXPECT_TRUE(result.output.ends_with(".\r\n")) << result.output;
  EXPECT_EQ(ReadFile(kMagazineFileName), kMagazine);
}

TEST(SectionFaults, NoFreeDescriptorsIsTooManyOpenFiles) {
  TempDirectory dir;
  WriteFile(kMagazineFileName, kMagazine);
  // The driver leaves room for the magazine only: the section file finds
  // no descriptor left (nor would the leak check at exit, so it is off).
  auto result = RunProcess({"env", "ASAN_OPTIONS=detect_leaks=0", kDriver, "=A=", "--one-descriptor-left"});
  EXPECT_EQ(result.status, 4) << result.output;
  EXPECT_TRUE(result.output.starts_with("Runtime error 004 at 0002:")) << result.output;
  EXPECT_EQ(ReadFile(kMagazineFileName), kMagazine);
}

// A directory with no room for one more name refuses the section file's
// creation: that is access denied, unlike a write that falls short.
TEST(SectionFaults, NoRoomForTheSectionFileInTheDirectoryIsAccessDenied) {
  struct NoRoomCase {
    const char* name;
    bool runnable;
    std::vector<std::string> argv;
  };
  const bool root = ::geteuid() == 0 && HaveProgram("unshare");
  const NoRoomCase cases[] = {
      // A file system of its own with room for its root and one file, the
      // magazine, mounted over the test directory in a private namespace.
      {"full directory", root,
       {"unshare", "-m", "sh", "-c",
        "mount -t tmpfs -o size=1m,nr_inodes=2 none \"$PWD\" && cd \"$PWD\" && "
        "printf '=A=\\r\\nm\\r\\n=End=\\r\\n' > kelmar.dat && exec \"$0\" =A=",
        kDriver}},
      // The quota refuses the section file's open (strace follows a path
      // that exists when it starts, so a left-over file stands there).
      {"quota exhausted", HaveProgram("strace"),
       {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-o", "/dev/null", "-P", kSectionFileName, "-e",
        "inject=openat:error=EDQUOT:when=1", kDriver, "=A="}},
  };
  for (const NoRoomCase& c : cases) {
    if (!c.runnable) continue;
    TempDirectory dir;
    WriteFile(kMagazineFileName, kMagazine);
    WriteFile(kSectionFileName, "");
    auto result = RunProcess(c.argv);
    EXPECT_EQ(result.status, 5) << c.name << ": " << result.output;
    EXPECT_TRUE(result.output.starts_with("Runtime error 005 at 0002:")) << c.name << ": " << result.output;
  }
}

struct FailingWriteCase {
  const char* name;
  int body_lines;    // lines of 254 characters: 256 bytes each with CR LF
  int failing_write;  // the Nth write to the section file fails
  const char* report;
};

// A body of 880 lines is 225,280 bytes: the write buffer fills and is
// written out three times while lines are copied, and the flush writes the
// last 28,672 bytes.
TEST(SectionFaults, FailingWriteStopsAtTheCallThatWritesOut) {
  if (!HaveProgram("strace")) GTEST_SKIP() << "strace is not installed";
  const FailingWriteCase cases[] = {
      {"large body, first write-out", 880, 1, "Runtime error 101 at 0007:"},
      {"large body, third write-out", 880, 3, "Runtime error 101 at 0007:"},
      {"large body, the flush", 880, 4, "Runtime error 101 at 0008:"},
      {"small body, the flush", 1, 1, "Runtime error 101 at 0008:"},
  };
  for (const FailingWriteCase& c : cases) {
    TempDirectory dir;
    std::string magazine = "=A=\r\n";
    for (int i = 0; i < c.body_lines; ++i) magazine += std::string(254, 'm') + "\r\n";
    magazine += "=End=\r\n";
    WriteFile(kMagazineFileName, magazine);
    WriteFile(kSectionFileName, "");  // strace follows a path that exists when it starts
    // LeakSanitizer cannot work under ptrace; the sanitized build runs this too.
    auto result = RunProcess({"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-o", "/dev/null", "-P", kSectionFileName,
                              "-e", "inject=write:error=ENOSPC:when=" + std::to_string(c.failing_write), kDriver,
                              "=A="});
    EXPECT_EQ(result.status, 101) << c.name << ": " << result.output;
    EXPECT_TRUE(result.output.starts_with(c.report)) << c.name << ": " << result.output;
    EXPECT_TRUE(result.output.ends_with(".\r\n")) << c.name << ": " << result.output;
    EXPECT_EQ(ReadFile(kMagazineFileName), magazine) << c.name;
  }
}

}  // namespace
}  // namespace kelmar
