/*
 * Runs ExtractSection on small magazines in a temporary directory and compares the section file
 * with the exact bytes expected. Each test makes its TempDirectory before touching a file, since
 * the names used are relative. One SectionFiles can serve several extractions in a row, and it
 * remembers whether a section has been found. A missing section leaves a note in the section file,
 * whereas a missing magazine ends the program.
 */
#include "shell/ExtractSection.h"

#include <gtest/gtest.h>

#include <string>

#include "process/ProgramEnd.h"
#include "shell/MagazineFiles.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::ReadFile;
using testing::TempDirectory;
using testing::WriteFile;

struct SectionCase {
  const char* name;
  std::string magazine;
  const char* marker;
  std::string section;  // exact bytes of the section file
};

TEST(ExtractSection, SectionFileBytes) {
  const std::string long_line(300, 'L');
  // A body begins after the first line equal to the marker and runs to a line that is exactly
  // =End=, or to the end of the text. A CR ends a line but an LF alone does not, and the byte 0x1A
  // ends the text. Lines are written with CR LF whatever ended them, and cut to 255 characters.
  const SectionCase cases[] = {
      {"plain", "intro\r\n=A=\r\none\r\n@X1Ftwo\r\n=End=\r\nafter\r\n", "=A=", "one\r\n@X1Ftwo\r\n"},
      {"End with a trailing space and in small letters is body text",
       "=A=\r\n=End= \r\n=end=\r\nx\r\n=End=\r\n", "=A=", "=End= \r\n=end=\r\nx\r\n"},
      {"duplicate markers give the first", "=A=\r\nfirst\r\n=End=\r\n=A=\r\nsecond\r\n=End=\r\n", "=A=",
       "first\r\n"},
      {"a marker inside an earlier body opens the section there",
       "=B=\r\nb1\r\n=A=\r\nb2\r\n=End=\r\n=A=\r\nreal\r\n=End=\r\n", "=A=", "b2\r\n"},
      {"other markers in the body are copied", "=A=\r\n=B=\r\n=A=\r\n=End=\r\n", "=A=", "=B=\r\n=A=\r\n"},
      {"marker must match whole line", "=A= \r\nno\r\n=End=\r\n=A=\r\nyes\r\n=End=\r\n", "=A=", "yes\r\n"},
      {"empty body", "=A=\r\n=End=\r\n", "=A=", ""},
      {"300-character line is cut", "=A=\r\n" + long_line + "\r\n=End=\r\n", "=A=",
       long_line.substr(0, 255) + "\r\n"},
      {"lone CR line ends", "=A=\rone\rtwo\r=End=\r", "=A=", "one\r\ntwo\r\n"},
      {"empty lines are kept", "=A=\r\n\r\n\r\nx\r\n=End=\r\n", "=A=", "\r\n\r\nx\r\n"},
      {"no End: the section ends with the text", "=A=\r\none\r\ntwo", "=A=", "one\r\ntwo\r\n"},
      {"Ctrl-Z ends the text", "=A=\r\none\r\n\x1A" "two\r\n=End=\r\n", "=A=", "one\r\n"},
      {"a section after a Ctrl-Z is never found", "x\r\n\x1A=A=\r\none\r\n=End=\r\n", "=A=",
       "@X0CThe section @X0E=A=@X0C is missing from kelmar.dat.\r\n"},
      {"LF-only file is one line: no marker found", "=A=\none\n=End=\n", "=A=",
       "@X0CThe section @X0E=A=@X0C is missing from kelmar.dat.\r\n"},
      {"missing marker", "=B=\r\nb\r\n=End=\r\n", "=A=",
       "@X0CThe section @X0E=A=@X0C is missing from kelmar.dat.\r\n"},
      {"empty magazine", "", "=A=", "@X0CThe section @X0E=A=@X0C is missing from kelmar.dat.\r\n"},
  };
  for (const SectionCase& c : cases) {
    TempDirectory dir;
    WriteFile(kMagazineFileName, c.magazine);
    SectionFiles files;
    ExtractSection(files, c.marker);
    EXPECT_EQ(ReadFile(kSectionFileName), c.section) << c.name;
    // Extraction must leave the magazine as it was.
    EXPECT_EQ(ReadFile(kMagazineFileName), c.magazine) << c.name;
  }
}

TEST(ExtractSection, LeftOverSectionFileIsEmptiedAndEachExtractionStartsAfresh) {
  TempDirectory dir;
  // The old file is much longer than the new sections, so old bytes would show if it were
  // overwritten without being emptied.
  WriteFile(kSectionFileName, std::string(5000, 'o') + "\x1A");
  WriteFile(kMagazineFileName, "=A=\r\na\r\n=End=\r\n=B=\r\n=End=\r\n");
  SectionFiles files;
  // The section with an empty body goes first, because then nothing at all may remain in the file.
  ExtractSection(files, "=B=");
  EXPECT_EQ(ReadFile(kSectionFileName), "");
  // =A= stands before =B= in the magazine, so it is found only if the search starts again from the
  // top.
  ExtractSection(files, "=A=");
  EXPECT_EQ(ReadFile(kSectionFileName), "a\r\n");
  // Asking for the same section twice must replace the text, not append a second copy.
  ExtractSection(files, "=A=");
  EXPECT_EQ(ReadFile(kSectionFileName), "a\r\n");
}

// The note for a missing section names the magazine given, by its file's
// name, and the marker with its "=" signs where they were left out.
TEST(ExtractSection, TheNoteForAMissingSectionNamesTheMagazineAndTheMarkerMeant) {
  TempDirectory dir;
  std::filesystem::create_directory("mags");
  WriteFile("mags/nuvo1.dat", "=hello=\r\nhi\r\n=End=\r\n");
  // The two markers that lack a sign get the hint; =gone= has both signs and gets none.
  const struct {
    const char* marker;
    const char* note;
  } cases[] = {
      {"=gone=", "@X0CThe section @X0E=gone=@X0C is missing from nuvo1.dat.\r\n"},
      {"hello", "@X0CThe section @X0Ehello@X0C is missing from nuvo1.dat: did you mean @X0E=hello=@X0C?\r\n"},
      {"=hello", "@X0CThe section @X0E=hello@X0C is missing from nuvo1.dat: did you mean @X0E=hello=@X0C?\r\n"},
  };
  for (const auto& c : cases) {
    SectionFiles files("mags/nuvo1.dat");
    ExtractSection(files, c.marker);
    EXPECT_EQ(ReadFile(kSectionFileName), c.note) << c.marker;
    EXPECT_FALSE(files.FoundAnySection()) << c.marker;
    // The same SectionFiles is used after the miss, so a failed search must neither block the next
    // one nor count as a find.
    ExtractSection(files, "=hello=");
    EXPECT_TRUE(files.FoundAnySection()) << c.marker;
  }
}

TEST(ExtractSection, MissingMagazineIsFileNotFound) {
  TempDirectory dir;
  std::string report;
  // The hooks collect the message in report, and the stop arrives as a ProgramExit, so the test
  // can go on to its checks.
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  try {
    SectionFiles files;
    ExtractSection(files, "=Cover=");
    // FAIL returns from the test at once, so the checks after the try run only if the stop came.
    FAIL() << "no failure stop";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 2);
  }
  EXPECT_TRUE(report.starts_with("Runtime error 002 at 0001:")) << report;
  // The stop must come before the section file is created.
  EXPECT_FALSE(std::filesystem::exists(kSectionFileName));
}

}  // namespace
}  // namespace kelmar
