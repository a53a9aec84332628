/*
 * Drives TextFile through real files in a temporary directory and compares the bytes on disk after
 * writing, appending, flushing and closing. The failure tests replace the hooks that end the
 * program, so that a stop becomes a captured report and a ProgramExit exception that a test can
 * examine. The full disk is tried in a child process instead, because it changes process-wide
 * limits and signal handling and really exits. The reports name the operation by a fixed
 * hexadecimal number and the calling line after it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include <string>

#include "files/TextFile.h"
#include "process/ProgramEnd.h"
#include "process/RestoreRegistry.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::ReadFile;
using testing::TempDirectory;
using testing::WriteFile;

TEST(TextFileWrite, LinesEndInCrLfAndAreSeenAfterFlush) {
  TempDirectory dir;
  TextFile file("out.txt");
  file.OpenWrite();
  file.WriteLine("first");
  file.WriteLine("");
  file.WriteLine(std::string(300, 'y'));  // a line is at most 255 characters
  // The lines so far take 7 + 2 + 257 = 266 bytes and are still held in memory, so the file on
  // disk is empty until the flush.
  EXPECT_EQ(ReadFile("out.txt"), "");
  file.FlushFile();
  EXPECT_EQ(ReadFile("out.txt"), "first\r\n\r\n" + std::string(255, 'y') + "\r\n");
  file.WriteLine("last");
  file.CloseFile();
  EXPECT_FALSE(file.IsOpen());
  // Offset 266 is where the flushed part ended: closing must add the pending line once and must
  // not write the earlier ones again.
  EXPECT_EQ(ReadFile("out.txt").substr(266), "last\r\n");
}

TEST(TextFileWrite, OpenWriteEmptiesAndReopeningWritesOutPendingLines) {
  TempDirectory dir;
  WriteFile("out.txt", "old content\r\n");
  TextFile file("out.txt");
  file.OpenWrite();
  // The old content goes at the open itself, before a line is written or flushed.
  EXPECT_EQ(ReadFile("out.txt"), "");
  file.WriteLine("kept");
  file.OpenRead();  // closes first, writing out
  EXPECT_EQ(file.ReadLine(), "kept");
}

TEST(TextFileWrite, LargeOutputPassesThroughTheBuffer) {
  TempDirectory dir;
  TextFile file("out.txt");
  file.OpenWrite();
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 6 to 105 characters, so the end of a buffer falls at varying places in a
    // line, and no line reaches the cut at 255.
    std::string line = "line " + std::to_string(i) + std::string(i % 97, '.');
    file.WriteLine(line);
    expected += line + "\r\n";
  }
  file.CloseFile();
  EXPECT_EQ(ReadFile("out.txt"), expected);
}

struct AppendCase {
  const char* name;
  std::string before;
  std::string after;
};

// Only the tail is searched: with a Ctrl-Z followed by 200 characters the file has 201 bytes, the
// last 128 start at offset 73, and the Ctrl-Z at offset 0 stays. In "ab^Zcd^Z" the cut falls at
// offset 2, so "cd" is lost too.
TEST(TextFileWrite, OpenAppendCutsAtTheFirstCtrlZOfTheLast128Bytes) {
  const std::string filler(200, 'f');
  const AppendCase cases[] = {
      {"no Ctrl-Z", "abc\r\n", "abc\r\nnew\r\n"},
      {"Ctrl-Z at the end", "abc\r\n\x1A", "abc\r\nnew\r\n"},
      {"first of two", "ab\x1A" "cd\x1A", "abnew\r\n"},
      {"Ctrl-Z too far back is kept", "\x1A" + filler, "\x1A" + filler + "new\r\n"},
      {"empty file", "", "new\r\n"},
  };
  for (const AppendCase& c : cases) {
    TempDirectory dir;
    WriteFile("f.txt", c.before);
    TextFile file("f.txt");
    file.OpenAppend();
    file.WriteLine("new");
    file.CloseFile();
    EXPECT_EQ(ReadFile("f.txt"), c.after) << c.name;
  }
}

// Deleting removes the name only; on POSIX systems the data lives on until the last descriptor to
// it is closed.
TEST(TextFileWrite, DeleteWorksWhileOpenForReading) {
  TempDirectory dir;
  WriteFile("f.txt", "x\r\n");
  TextFile file("f.txt");
  file.OpenRead();
  file.DeleteFile();
  EXPECT_FALSE(std::filesystem::exists("f.txt"));
  EXPECT_EQ(file.ReadLine(), "x");  // the open file reads on
}

// Each failure stop: the report, the status, and nothing else changed.
struct FailureCase {
  const char* name;
  // Runs before the TextFile is constructed, to lay out the files that the operation meets.
  std::function<void()> setup;
  std::function<void(TextFile&)> operation;
  std::string report;  // without the place
  const char* kept = nullptr;  // what f.txt must still hold afterwards, if anything
};

// The four digits after "at" tell the operation that failed, not the first one called: "read when
// writing" opens with 0002 but stops in ReadLine, hence 0004. A new case takes its expected exit
// status from its report text.
TEST(TextFileFailure, EveryOperationStopsWithItsNumber) {
  const FailureCase cases[] = {
      {"read of a missing file", [] {}, [](TextFile& f) { f.OpenRead(); }, "Runtime error 002 at 0001:"},
      {"append to a missing file", [] {}, [](TextFile& f) { f.OpenAppend(); }, "Runtime error 002 at 0003:"},
      {"a file where a directory should be", [] { WriteFile("no", ""); }, [](TextFile&) { TextFile g("no/such"); g.OpenRead(); }, "Runtime error 003 at 0001:"},
      {"read a directory", [] { std::filesystem::create_directory("f.txt"); },
       [](TextFile& f) { f.OpenRead(); }, "Runtime error 005 at 0001:"},
      {"write a directory", [] { std::filesystem::create_directory("f.txt"); },
       [](TextFile& f) { f.OpenWrite(); }, "Runtime error 005 at 0002:"},
      {"write through a symbolic link", [] { WriteFile("target", "t"); std::filesystem::create_symlink("target", "f.txt"); },
       [](TextFile& f) { f.OpenWrite(); }, "Runtime error 005 at 0002:"},
      {"write a hard-linked file", [] { WriteFile("target", "t"); std::filesystem::create_hard_link("target", "f.txt"); },
       [](TextFile& f) { f.OpenWrite(); }, "Runtime error 005 at 0002:"},
      {"append a hard-linked file", [] { WriteFile("target", "t\x1A"); std::filesystem::create_hard_link("target", "f.txt"); },
       [](TextFile& f) { f.OpenAppend(); }, "Runtime error 005 at 0003:"},
      {"write a FIFO", [] { ::mkfifo("f.txt", 0600); }, [](TextFile& f) { f.OpenWrite(); }, "Runtime error 005 at 0002:"},
      {"read a FIFO", [] { ::mkfifo("f.txt", 0600); }, [](TextFile& f) { f.OpenRead(); }, "Runtime error 005 at 0001:"},
      {"read when closed", [] {}, [](TextFile& f) { f.ReadLine(); }, "Runtime error 104 at 0004:"},
      {"skip when closed", [] {}, [](TextFile& f) { f.SkipLine(); }, "Runtime error 104 at 0005:"},
      {"end test when closed", [] {}, [](TextFile& f) { f.AtEnd(); }, "Runtime error 104 at 0006:"},
      {"read when writing", [] {}, [](TextFile& f) { f.OpenWrite(); f.ReadLine(); }, "Runtime error 104 at 0004:"},
      {"write when closed", [] {}, [](TextFile& f) { f.WriteLine("x"); }, "Runtime error 105 at 0007:"},
      {"write when reading", [] { WriteFile("f.txt", ""); }, [](TextFile& f) { f.OpenRead(); f.WriteLine("x"); }, "Runtime error 105 at 0007:"},
      {"flush when closed", [] {}, [](TextFile& f) { f.FlushFile(); }, "Runtime error 103 at 0008:"},
      {"close when closed", [] {}, [](TextFile& f) { f.CloseFile(); }, "Runtime error 103 at 0009:"},
      {"delete a missing file", [] {}, [](TextFile& f) { f.DeleteFile(); }, "Runtime error 002 at 000A:"},
      {"delete a name that now leads to another file",
       [] { WriteFile("f.txt", "opened\r\n"); WriteFile("other", "theirs"); },
       [](TextFile& f) { f.OpenRead(); std::filesystem::rename("other", "f.txt"); f.DeleteFile(); },
       "Runtime error 005 at 000A:", "theirs"},
  };
  for (const FailureCase& c : cases) {
    TempDirectory dir;
    c.setup();
    std::string report;
    // Declared after the report that it fills and before the file, so the hooks are still in force
    // when the file is destroyed.
    ScopedProgramEndHooks hooks(CapturingHooks(report));
    TextFile file("f.txt");
    // An operation that returns without stopping leaves -1, which matches no expected number.
    int status = -1;
    try {
      c.operation(file);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    // Compares only up to the colon, since the calling line that follows changes whenever this
    // file is edited.
    EXPECT_EQ(report.substr(0, c.report.size()), c.report) << c.name;
    // "Runtime error " is 14 characters long, so the three digits start at index 14; "002" reads
    // as status 2.
    EXPECT_EQ(status, std::stoi(c.report.substr(14, 3))) << c.name;
    EXPECT_TRUE(report.ends_with(".\r\n")) << c.name;
    // Only the link cases make a target. Had the open emptied it through the link, the first
    // character would be missing.
    if (std::filesystem::exists("target")) {
      EXPECT_EQ(ReadFile("target").substr(0, 1), "t") << c.name;
    }
    if (c.kept) {
      EXPECT_TRUE(std::filesystem::exists("f.txt")) << c.name;
      if (std::filesystem::exists("f.txt")) {
        EXPECT_EQ(ReadFile("f.txt"), c.kept) << c.name;
      }
    }
  }
}

TEST(TextFileFailure, PlaceNamesTheOperationAndTheCallingLine) {
  TempDirectory dir;
  std::string report;
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  TextFile file("missing.txt");
  const int line = __LINE__ + 1;
  EXPECT_THROW(file.OpenRead(), ProgramExit);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Runtime error 002 at 0001:%04X.\r\n", line);
  EXPECT_EQ(report, expected);
}

// A full disk: output that cannot be written fails at the write-out, and the
// file is closed all the same (before the restore steps run).
void WriteIntoAFullDisk() {
  // The report goes straight to standard error, where the death test reads it, and _exit ends the
  // child without running static destructors or exit handlers.
  ScopedProgramEndHooks hooks({[](std::string_view text) { (void)!::write(2, text.data(), text.size()); },
                               [](int status) { ::_exit(status); },
                               {}});
  ::signal(SIGXFSZ, SIG_IGN);
  // Stands in for the full disk: no file may grow past 100 bytes. With SIGXFSZ ignored, a write
  // beyond that fails with EFBIG, which maps to 101, instead of killing the process.
  rlimit limit{100, 100};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // Static so that the restore step below, a lambda without captures, can reach it.
  static TextFile file("big.txt");
  file.OpenWrite();
  // Makes 20 × 22 = 440 bytes, well over the limit. They must still fit in the write buffer, or
  // the failure would come from WriteLine (0007) and not from CloseFile (0009).
  for (int i = 0; i < 20; ++i) file.WriteLine("twenty characters...");
  // Prints only if the file is still open when the restore steps run; the extra text would then
  // break the match on the whole output.
  AddRestoreStep([] {
    if (file.IsOpen()) (void)!::write(2, "still open ", 11);
  });
  // Expected not to return; if it does, status 0 fails the test.
  file.CloseFile();
  ::_exit(0);
}

// EXPECT_EXIT runs the statement in a child, so the size limit, the ignored signal and the static
// file do not reach other tests. The pattern is anchored at both ends to refuse any output besides
// the report.
TEST(TextFileFailureDeathTest, FullDiskAtCloseStillCloses) {
  TempDirectory dir;
  EXPECT_EXIT(WriteIntoAFullDisk(), ::testing::ExitedWithCode(101),
              "^Runtime error 101 at 0009:[0-9A-F]{4}\\.\r\n$");
}

}  // namespace
}  // namespace kelmar
