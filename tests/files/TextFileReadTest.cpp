#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/MagazineText.h"
#include "files/TextFile.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::TempDirectory;
using testing::WriteFile;

// Reads lines until AtEnd, at most a bound, so a fault cannot hang the test.
std::vector<std::string> ReadAll(TextFile& file) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000 && !file.AtEnd(); ++i) lines.emplace_back(file.ReadLine().View());
  return lines;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextFileRead, LineEndsCutsAndCtrlZ) {
  const std::string long_line(300, 'x');
  const ReadCase cases[] = {
      {"empty file", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone CR", "one\rtwo\r", {"one", "two"}},
      {"lone LF is a character", "one\ntwo\r\n", {"one\ntwo"}},
      {"CR CR LF gives an empty line", "a\r\r\nb", {"a", "", "b"}},
      {"LF after CR LF belongs to the next line", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"last line without end", "one\r\ntwo", {"one", "two"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"Ctrl-Z ends the text", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
      {"Ctrl-Z at the start", "\x1A" "one\r\n", {}},
      {"300 characters cut to 255", long_line + "\r\nnext\r\n", {long_line.substr(0, 255), "next"}},
      {"NUL and high bytes are text", std::string("a\0b\xDB\xFF\r\n", 7), {std::string("a\0b\xDB\xFF", 5)}},
  };
  for (const ReadCase& c : cases) {
    TempDirectory dir;
    WriteFile("f.txt", c.bytes);
    TextFile file("f.txt");
    file.OpenRead();
    EXPECT_EQ(ReadAll(file), c.lines) << c.name;
    file.CloseFile();
  }
}

TEST(TextFileRead, GivesTheLinesThatTheRulesOverBytesTake) {
  // The reader's buffered file and the rules over bytes that kelmar-mag
  // checks by must agree on every text: random lines of every kind, some
  // longer than the buffer, and line ends split across two reads.
  std::mt19937 random(23);
  const std::string pieces[] = {"text", "", "=Mark=", std::string(255, 'm'), std::string(300, 'l'), "a\x1A" "b",
                                std::string(TextFile::kReadBufferSize - 1, 'p')};
  const std::string ends[] = {"\r\n", "\r", "\n", "\r\r\n", "\r\n\n", ""};
  for (int round = 0; round < 60; ++round) {
    std::string text;
    const int lines = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      text += pieces[random() % std::size(pieces)];
      text += ends[random() % std::size(ends)];
    }
    std::vector<std::string> taken;
    for (std::string_view line : MagazineLines(text)) taken.emplace_back(KeptOfLine(line));
    TempDirectory dir;
    WriteFile("f.txt", text);
    TextFile file("f.txt");
    file.OpenRead();
    EXPECT_EQ(ReadAll(file), taken) << "round " << round;
  }
}

TEST(TextFileRead, EndGivesEmptyLinesAndCtrlZIsNeverConsumed) {
  TempDirectory dir;
  WriteFile("f.txt", "a\r\n\x1A" "b\r\n");
  TextFile file("f.txt");
  file.OpenRead();
  EXPECT_EQ(file.ReadLine(), "a");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.ReadLine(), "");
  }
  file.SkipLine();
  EXPECT_TRUE(file.AtEnd());
}

TEST(TextFileRead, LinesAcrossBufferBoundaries) {
  // Lines of every length around the buffer size, CR and LF split across
  // two reads, long lines cut inside a buffer and across buffers.
  TempDirectory dir;
  std::string bytes;
  std::vector<std::string> expected;
  const std::size_t buffer = TextFile::kReadBufferSize;
  for (std::size_t length : {buffer - 1, buffer - 2, std::size_t{10}, buffer + 5, std::size_t{254},
                             std::size_t{255}, std::size_t{256}, 3 * buffer}) {
    std::string line(length, static_cast<char>('a' + expected.size()));
    bytes += line + "\r\n";
    expected.push_back(line.substr(0, 255));
  }
  WriteFile("f.txt", bytes);
  TextFile file("f.txt");
  file.OpenRead();
  EXPECT_EQ(ReadAll(file), expected);
}

TEST(TextFileRead, SkipLineAndReopenStartsAgain) {
  TempDirectory dir;
  WriteFile("f.txt", "1\r\n2\r\n3\r\n");
  TextFile file("f.txt");
  file.OpenRead();
  file.SkipLine();
  EXPECT_EQ(file.ReadLine(), "2");
  file.OpenRead();  // an open of an open file starts again
  EXPECT_EQ(file.ReadLine(), "1");
}

}  // namespace
}  // namespace kelmar

namespace kelmar {
namespace {

// The position after a search, told by what the next lines are.
std::vector<std::string> RestAfter(TextFile& file) {
  std::vector<std::string> rest;
  for (int i = 0; i < 3 && !file.AtEnd(); ++i) rest.emplace_back(file.ReadLine().View());
  return rest;
}

TEST(TextFileRead, SkipToLineFindsWhatReadingLineByLineFinds) {
  // Random texts of short and long lines, CR LF, lone CR, lone LF, Ctrl-Z
  // and lines cut at 255, some longer than the buffer: the fast search must
  // stop exactly where a loop of ReadLine and AtEnd stops.
  std::mt19937 random(8);
  const std::string wanted = "=Mark=";
  const std::string pieces[] = {"=Mark=", "=Mark= ", "x=Mark=", "\n=Mark=", "text", "", "=Mar",
                                std::string(255, 'm'), std::string(300, 'l'), "=Mark=\x1A"};
  const std::string ends[] = {"\r\n", "\r", "\n", "\r\r\n", "\r\n\n"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lines = round < 290 ? 1 + static_cast<int>(random() % 12) : 4000;
    for (int i = 0; i < lines; ++i) {
      text += pieces[random() % std::size(pieces)];
      text += ends[random() % std::size(ends)];
    }
    if (round >= 290) text += std::string(TextFile::kReadBufferSize - 3, 'p') + "\r\n=Mark=\r\nafter\r\n";
    TempDirectory dir;
    WriteFile("f.txt", text);
    TextFile reference("f.txt"), fast("f.txt");
    reference.OpenRead();
    fast.OpenRead();
    for (int search = 0; search < 3; ++search) {
      bool expected = false;
      while (!reference.AtEnd()) {
        if (reference.ReadLine() == wanted) {
          expected = true;
          break;
        }
      }
      ASSERT_EQ(fast.SkipToLine(wanted), expected) << "round " << round << " search " << search;
    }
    EXPECT_EQ(RestAfter(fast), RestAfter(reference)) << "round " << round;
  }
}

}  // namespace
}  // namespace kelmar
