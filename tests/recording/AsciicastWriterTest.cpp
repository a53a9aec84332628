// The recording of a terminal session: JSON that a JSON parser and asciinema
// read, lines whole at every moment, a write error reported once.
#include "recording/AsciicastWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording/JsonString.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::ReadFile;
using testing::RunProcess;
using testing::TempDirectory;

// Python's json module reads the file line by line, strictly (no control
// characters in strings, UTF-8 only), and prints what it found, with every
// string as an ASCII literal.
std::string ParsedByPython(const std::string& path) {
  // newline='' keeps Python from translating line ends, so a raw carriage return in the file stays
  // visible. A file that ends in a newline splits into a last empty piece, which the assert wants
  // and the slice [1:-1] leaves out.
  static const char* const kScript = R"(
import json, sys
text = open(sys.argv[1], encoding='utf-8', newline='').read()
lines = text.split('\n')
assert lines[-1] == '', 'the file ends inside a line'
header = json.loads(lines[0])
print(sorted(header))
print(header['version'], header['width'], header['height'], header['timestamp'])
print(ascii(header.get('title')), ascii(header.get('env')))
print(header['theme']['fg'], header['theme']['bg'])
print(header['theme']['palette'])
for line in lines[1:-1]:
    time, kind, data = json.loads(line)
    print(repr(time), kind, ascii(data))
)";
  // With -c the path that follows the script text becomes sys.argv[1].
  const testing::ProcessResult result = RunProcess({"python3", "-c", kScript, path});
  EXPECT_EQ(result.status, 0) << result.output;
  return result.output;
}

// asciinema cat reads the terminal it runs in: give it one.
testing::ProcessResult AsciinemaCat(const std::string& path) {
  // script runs the command on a pseudo-terminal, -e passes on its exit status and /dev/null takes
  // the typescript. The path goes through two shells without quotes of its own, so it must hold no
  // spaces or quotes.
  return RunProcess({"sh", "-c", "script -qec 'asciinema cat " + path + "' /dev/null </dev/null"});
}

// The last two header lines the Python script prints: foreground and background, then the sixteen
// palette colours.
constexpr const char* kVgaLines =
    "#aaaaaa #000000\n"
    "#000000:#0000aa:#00aa00:#00aaaa:#aa0000:#aa00aa:#aa5500:#aaaaaa:"
    "#555555:#5555ff:#55ff55:#55ffff:#ff5555:#ff55ff:#ffff55:#ffffff\n";

TEST(JsonString, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
  // Some literals are split in two because a hex escape takes in every hex digit after it:
  // "\x9B2J" would swallow the 2. Each malformed piece gives one U+FFFD: two for C0 AF, whose
  // bytes are refused singly, but one for the cut-short E2 96.
  const struct {
    std::string text, json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
      {"\x1b[1;31m\r\n\t\b\f", "\"\\u001b[1;31m\\u000d\\u000a\\u0009\\u0008\\u000c\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"\x7f", "\"\\u007f\""},
      {"\xC2\x9B" "2J", "\"\\u009b2J\""},                           // C1 CSI, in UTF-8
      {"\xE2\x96\x92\xC3\xA9\xF0\x9F\x98\x80", "\"\xE2\x96\x92\xC3\xA9\xF0\x9F\x98\x80\""},  // kept
      {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},                        // no character: U+FFFD
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
      {"end\xE2\x96", "\"end\xEF\xBF\xBD\""},                        // cut short
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

TEST(AsciicastWriter, WritesAHeaderAndEventsThatParseAsTheFormatSays) {
  const TempDirectory dir;
  const std::string path = (dir.Path() / "visit.cast").string();
  // The descriptor stays the test's own: opened here, and closed once the writer's scope has
  // ended.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::vector<std::string> reports;
  {
    AsciicastHeader header;
    header.timestamp = 1700000000;
    header.title = "Issue \"8\" \xE2\x96\x92 \x1b[31m";
    header.term = "xterm-256color";
    AsciicastWriter writer(fd, path, header, [&](const std::string& m) { reports.push_back(m); });
    writer.Output(0, "\x1b[2J\x1b[H");
    writer.Output(1234, "\xE2\x96\x92 hi\r\n");
    writer.Output(1000, "late");  // before the last: at the last's time
    writer.Output(2000, "");      // nothing
    // 65005 ms must come out as 65.005; milliseconds written without padding would lose the zeros
    // and read 65.5.
    writer.Output(65005, "\x1b[38;2;170;170;170m\"\\");
    EXPECT_FALSE(writer.Stopped());
  }
  ::close(fd);
  EXPECT_TRUE(reports.empty());
  // The empty output leaves no line, and the late one carries 1.234 like the event before it, so
  // times never fall.
  EXPECT_EQ(ParsedByPython(path),
            std::string("['env', 'height', 'theme', 'timestamp', 'title', 'version', 'width']\n"
                        "2 80 25 1700000000\n"
                        "'Issue \"8\" \\u2592 \\x1b[31m' {'TERM': 'xterm-256color'}\n") +
                kVgaLines +
                "0.0 o '\\x1b[2J\\x1b[H'\n"
                "1.234 o '\\u2592 hi\\r\\n'\n"
                "1.234 o 'late'\n"
                "65.005 o '\\x1b[38;2;170;170;170m\"\\\\'\n");

  // Replayed, the events are their bytes joined in order, with nothing added between them.
  const testing::ProcessResult cat = AsciinemaCat(path);
  EXPECT_EQ(cat.status, 0) << cat.output;
  EXPECT_EQ(cat.output, "\x1b[2J\x1b[H\xE2\x96\x92 hi\r\nlate\x1b[38;2;170;170;170m\"\\");
}

// An empty field must drop its whole key, not write an empty string, so the key names themselves
// are searched for.
TEST(AsciicastWriter, LeavesOutAnEmptyTitleAndTerm) {
  const std::string line = AsciicastHeaderLine(AsciicastHeader{});
  EXPECT_EQ(line.find("title"), std::string::npos) << line;
  EXPECT_EQ(line.find("env"), std::string::npos) << line;
  EXPECT_EQ(line.back(), '\n');
}

TEST(AsciicastWriter, AFullDiskStopsTheRecordingWithOneReport) {
  // Every write to /dev/full fails with ENOSPC, so not even the header gets out. The report's
  // 0.000 s comes before the first event at 0.100, and the two outputs after it must add no
  // report.
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  std::vector<std::string> reports;
  AsciicastWriter writer(fd, "visit.cast", AsciicastHeader{}, [&](const std::string& m) { reports.push_back(m); });
  writer.Output(100, "more");
  writer.Output(200, "and more");
  ::close(fd);
  EXPECT_TRUE(writer.Stopped());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "cannot write the recording visit.cast (No space left on device): it ends at 0.000 s");
}

// A file that may grow only so far: the line that does not fit goes out in
// part, and comes off again, so every line of the file is whole and it plays.
TEST(AsciicastWriter, ALineCutShortComesOffTheFileAgain) {
  const TempDirectory dir;
  const std::string path = (dir.Path() / "visit.cast").string();
  // Sizes come from the writer's own line functions, so the limit below follows if the format
  // changes.
  const std::size_t header = AsciicastHeaderLine(AsciicastHeader{}).size();
  const std::string first = AsciicastEventLine(500, "first");
  // The file size limit holds for a whole process, so it is set in a child and cannot touch the
  // other tests.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // By default SIGXFSZ kills the process; ignored, it lets the write fail with EFBIG, which the
  // writer can report.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Room for the header, the first event and ten bytes more, so the second event is written in
    // part before it fails.
    const rlimit limit{header + first.size() + 10, header + first.size() + 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int reports = 0;
    std::string report;
    AsciicastWriter writer(fd, "visit.cast", AsciicastHeader{}, [&](const std::string& m) {
      ++reports;
      report = m;
    });
    writer.Output(500, "first");
    writer.Output(1500, "a second line, longer than the room that is left");
    writer.Output(2500, "third");
    // The report gives the time of the line that failed, 1.500, not of the last whole one, 0.500.
    // The third output must not report again. A failed expectation in the child would not reach
    // the parent, so the result goes out as the exit status.
    const bool told = reports == 1 && report.find("(File too large): it ends at 1.500 s") != std::string::npos;
    ::_exit(fd >= 0 && writer.Stopped() && told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer did not stop with one report";
  // The ten bytes of the second event must be gone again, leaving the file to end at a line's end.
  EXPECT_EQ(ReadFile(path), AsciicastHeaderLine(AsciicastHeader{}) + first);
  const testing::ProcessResult cat = AsciinemaCat(path);
  EXPECT_EQ(cat.status, 0) << cat.output;
  EXPECT_EQ(cat.output, "first");
}

}  // namespace
}  // namespace kelmar
