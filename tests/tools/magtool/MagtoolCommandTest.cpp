// The kelmar-mag program as the build and a person run it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace kelmar {
namespace {

using namespace std::string_literals;

// Runs the built kelmar-mag program through the shell and checks its exit status, its two output
// streams and the files it leaves behind. Each test puts its input under the fixture's dir_ with
// Write, calls Run, and then compares stdout_, stderr_ and the files it gets through Read or
// Names. Run replaces both captured streams, so what a test expects of one run's output must be
// checked before the next. Read gives an empty string for a file it cannot open, so a missing
// output shows up as a difference in content.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates missing parent directories and replaces an existing file. The stream is a temporary that
// closes at the end of the statement, so the bytes are on disk before a command runs.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// GoogleTest builds a new fixture object for each TEST_F, so the directory and the captured output
// pass from no test to the next.
class MagtoolCommand : public testing::Test {
 protected:
  // A directory of the test's own, so that two runs of the suite at once
  // never share one.
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the string must be writable and end with them, and
    // dir_ can be set only after the call.
    std::string pattern = (fs::path(testing::TempDir()) / "kelmar-mag-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes a symbolic link itself and not what it points to, so the links some tests
  // plant, even the one to /dev/zero, are only unlinked.
  void TearDown() override { fs::remove_all(dir_); }

  // Runs kelmar-mag with the arguments; returns its exit status, keeps stderr.
  // A run that blocks is ended after a while and fails.
  int Run(const std::string& arguments) {
    // The arguments go unquoted into a shell command, so they must hold no spaces or shell
    // characters. When the limit passes, timeout exits with 124, which is neither the 0 of success
    // nor the 1 of a refusal.
    std::string command = "timeout 20 " + std::string(KELMAR_MAGTOOL) + " " + arguments + " >" +
                          (dir_ / "stdout").string() + " 2>" + (dir_ / "stderr").string();
    // The result is a wait status and not an exit code, so it has to be decoded before it is
    // returned; -1 stands for a shell that did not exit normally.
    int status = std::system(command.c_str());
    stdout_ = Read(dir_ / "stdout");
    stderr_ = Read(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The names in a directory, sorted.
  static std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    // The order of a directory_iterator is unspecified, hence the sort. Only one level is listed,
    // and a link appears under its own name.
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string stdout_;
  std::string stderr_;
};

TEST_F(MagtoolCommand, UnpackThenPackGivesTheSameFileAndNamesTheSourcesForMake) {
  // The s suffix keeps the bytes after \x00; a plain literal would end there and lose "tail". Text
  // before the first section, a last =End= closed by CR alone, and bytes after the 1Ah all have to
  // survive the round trip.
  std::string magazine =
      "header\r\n=Cover=\r\n@X1F\xDB\r\n=End=\r\n=Goodbye=\r\nbye\r\n=End=\r\x1A\x00tail"s;
  Write(dir_ / "in.dat", magazine);
  ASSERT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "src").string()), 0)
      << stderr_;
  // Unpacking turns byte DBh into U+2588 and CR LF into LF, while the colour code stays as text.
  EXPECT_EQ(Read(dir_ / "src/sections/cover.txt"), "@X1F\u2588\n");
  ASSERT_EQ(Run("pack --depfile " + (dir_ / "out.d").string() + " " +
                (dir_ / "src/sections.list").string() + " " + (dir_ / "out.dat").string()),
            0)
      << stderr_;
  EXPECT_EQ(Read(dir_ / "out.dat"), magazine);
  // The rule names the magazine as target, then the manifest, then each section file in manifest
  // order, so that make packs again when one of them changes.
  EXPECT_EQ(Read(dir_ / "out.d"), (dir_ / "out.dat").string() + ": \\\n  " +
                                      (dir_ / "src/sections.list").string() + " \\\n  " +
                                      (dir_ / "src/sections/cover.txt").string() + " \\\n  " +
                                      (dir_ / "src/sections/goodbye.txt").string() + "\n");
}

TEST_F(MagtoolCommand, NonCp437SourceFailsWithItsPlaceAndLeavesNoMagazine) {
  Write(dir_ / "m/sections.list", "=Cover= sections/cover.txt\n");
  Write(dir_ / "m/sections/cover.txt", "fine\n\u2584 5 \u20AC\n");
  std::string manifest = (dir_ / "m/sections.list").string();
  EXPECT_NE(Run("pack " + manifest + " " + (dir_ / "out.dat").string()), 0);
  EXPECT_EQ(stderr_, (dir_ / "m/sections/cover.txt").string() +
                         ":2:5: U+20AC '\u20AC' is not a code page 437 character\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.dat"));
}

TEST_F(MagtoolCommand, PackRefusesASourceThatIsNotARegularFile) {
  // Each would have been packed as an empty section, blocked for ever, or
  // eaten memory without end.
  const fs::path m = dir_ / "m";
  // This also makes the sections directory that the FIFO and the link below need.
  fs::create_directories(m / "sections/directory.txt");
  // Opening a FIFO to read waits for a writer, and none comes here; a pack that tried it would end
  // only by the limit in Run.
  ASSERT_EQ(::mkfifo((m / "sections/fifo.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", m / "sections/device.txt");
  const struct {
    std::string source;
    std::string kind;
  } cases[] = {
      {"directory.txt", "a directory"}, {"fifo.txt", "a FIFO"}, {"device.txt", "a device"}};
  for (const auto& c : cases) {
    Write(m / "sections.list", "text \"header\"\n=Cover= sections/" + c.source + "\n");
    EXPECT_EQ(Run("pack " + (m / "sections.list").string() + " " + (dir_ / "out.dat").string()), 1)
        << c.source;
    EXPECT_EQ(stderr_, (m / "sections.list").string() + ":2:1: cannot read sections/" + c.source +
                           ": " + c.kind + ", not a regular file\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.dat")) << c.source;
  }
}

TEST_F(MagtoolCommand, PackWritesThroughNoLinkAndLeavesNoTemporaryFile) {
  Write(dir_ / "m/sections.list", "=Cover= sections/cover.txt\n");
  Write(dir_ / "m/sections/cover.txt", "cover\n");
  const std::string manifest = (dir_ / "m/sections.list").string();
  Write(dir_ / "out/victim", "keep me");
  // The links sit at likely names for temporary files, and their target is relative to out/. A
  // pack that simply opened such a name for writing would overwrite victim.
  fs::create_symlink("victim", dir_ / "out/out.dat.tmp");
  fs::create_symlink("victim", dir_ / "out/out.dat.d.tmp");
  ASSERT_EQ(Run("pack --depfile " + (dir_ / "out/out.dat.d").string() + " " + manifest + " " +
                (dir_ / "out/out.dat").string()),
            0)
      << stderr_;
  EXPECT_EQ(Read(dir_ / "out/victim"), "keep me");
  EXPECT_EQ(Read(dir_ / "out/out.dat"), "=Cover=\r\ncover\r\n=End=\r\n");
  // The two .tmp names are the planted links, still there; a further name would be a temporary
  // file left behind.
  EXPECT_EQ(Names(dir_ / "out"),
            (std::vector<std::string>{"out.dat", "out.dat.d", "out.dat.d.tmp", "out.dat.tmp", "victim"}));

  // A rename that fails (a directory holds the name) leaves no temporary.
  fs::create_directories(dir_ / "blocked/out.dat/inside");
  // A file cannot be renamed over a directory, so the run fails with its output already written
  // under another name.
  EXPECT_EQ(Run("pack " + manifest + " " + (dir_ / "blocked/out.dat").string()), 1);
  EXPECT_NE(stderr_.find("cannot write " + (dir_ / "blocked/out.dat").string()), std::string::npos)
      << stderr_;
  EXPECT_EQ(Names(dir_ / "blocked"), std::vector<std::string>{"out.dat"});
}

TEST_F(MagtoolCommand, UnpackRefusesToWriteThroughALink) {
  const std::string magazine = "=Cover=\r\ncover\r\n=End=\r\n";
  Write(dir_ / "in.dat", magazine);
  const struct {
    std::string link;    // planted in the output directory, pointing at elsewhere/
    std::string target;
    std::string kind;
  } cases[] = {
      {"sections.list", "victim", "a symbolic link: refusing to write over it"},
      {"sections/cover.txt", "victim", "a symbolic link: refusing to write over it"},
      {"sections", ".", "a symbolic link: refusing to write into it"},
  };
  for (const auto& c : cases) {
    // Each case starts from empty directories, because create_symlink throws if the name is
    // already there.
    fs::remove_all(dir_ / "out");
    fs::remove_all(dir_ / "elsewhere");
    Write(dir_ / "elsewhere/victim", "keep me");
    // Only the parent is made, as the link itself must take the last name: out/sections for the
    // cover.txt case, out for the other two.
    fs::create_directories((dir_ / "out" / c.link).parent_path());
    fs::create_symlink(dir_ / "elsewhere" / c.target, dir_ / "out" / c.link);
    EXPECT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "out").string()), 1) << c.link;
    EXPECT_EQ(stderr_, "kelmar-mag: " + (dir_ / "out" / c.link).string() + " is " + c.kind + "\n");
    EXPECT_EQ(Read(dir_ / "elsewhere/victim"), "keep me") << c.link;
    // In the case where sections links to the directory itself, a section written through it would
    // appear here as a new name beside victim.
    EXPECT_EQ(Names(dir_ / "elsewhere"), std::vector<std::string>{"victim"}) << c.link;
  }
  // Files of an earlier unpacking are replaced, not refused.
  fs::remove_all(dir_ / "out");
  ASSERT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "out").string()), 0) << stderr_;
  Write(dir_ / "out/sections/cover.txt", "edited\n");
  ASSERT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "out").string()), 0) << stderr_;
  EXPECT_EQ(Read(dir_ / "out/sections/cover.txt"), "cover\n");
  EXPECT_EQ(Names(dir_ / "out/sections"), std::vector<std::string>{"cover.txt"});
}

TEST_F(MagtoolCommand, CheckPassesTheSampleIssueAndFailsOnAnError) {
  // The sample issue, both as its manifest and packed.
  EXPECT_EQ(Run("check " + std::string(KELMAR_SAMPLE_MANIFEST)), 0);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Run("check " + std::string(KELMAR_MAGAZINE_FILE)), 0);
  EXPECT_EQ(stderr_, "");

  Write(dir_ / "m/sections.list", "=Cover= c.txt\n=Matrix= c.txt\n=Goodbye= c.txt\n");
  Write(dir_ / "m/c.txt", "@x1Fbad\n");
  const std::string manifest = (dir_ / "m/sections.list").string();
  EXPECT_EQ(Run("check " + manifest), 1);
  // Three sections share the faulty file, so only the first line of the report is compared. Column
  // 2 is the small x after the @.
  EXPECT_EQ(stderr_.substr(0, stderr_.find('\n')),
            (dir_ / "m/c.txt").string() + ":1:2: error: a small x: the reader shows \"@x1F\" as text; write \"@X1F\"");
  // Quiet drops the messages but keeps the failing exit status.
  EXPECT_EQ(Run("check --quiet " + manifest), 1);
  EXPECT_EQ(stderr_, "");
  // Warnings alone pass.
  Write(dir_ / "m/c.txt", std::string(80, '-') + "\n");
  Write(dir_ / "m/sections.list", "=Cover= c.txt\n=Matrix= m.txt\n=Goodbye= c.txt\n");
  Write(dir_ / "m/m.txt", "\n");
  EXPECT_EQ(Run("check " + manifest), 0);
  EXPECT_NE(stderr_.find(": warning: "), std::string::npos) << stderr_;
}

TEST_F(MagtoolCommand, ExportAndImportWriteWholeFilesOrNoneAndNameThePlaceOfAFault) {
  Write(dir_ / "k.dat", "=Cover=\r\n@X1Fhi\r\n=End=\r\n=Esc=\r\nok\r\na\x1B\r\n=End=\r\n"s);
  const std::string magazine = (dir_ / "k.dat").string();
  ASSERT_EQ(Run("export " + magazine + " =Cover= --to bin"), 0) << stderr_;
  // One row of 80 cells at two bytes each, character then attribute, makes 160 bytes; the text
  // "hi" is padded to the full width.
  EXPECT_EQ(stdout_.size(), 160u);
  EXPECT_EQ(stdout_.substr(0, 4), "h\x1Fi\x1F");
  // A glyph that ANSI cannot hold: the place, and no file.
  EXPECT_EQ(Run("export " + magazine + " =Esc= --to ans -o " + (dir_ / "esc.ans").string()), 1);
  EXPECT_EQ(stderr_, magazine + ":6:2: =Esc= row 2: the glyph of byte 1Bh (\u2190) has no form in ANSI art\n");
  EXPECT_FALSE(fs::exists(dir_ / "esc.ans"));
  EXPECT_EQ(Run("export " + magazine + " --all --to ans -o " + (dir_ / "all").string()), 1);
  // The cover could be exported by itself, but the fault in =Esc= keeps it from being written too.
  EXPECT_FALSE(fs::exists(dir_ / "all/cover.ans"));
  ASSERT_EQ(Run("export " + magazine + " --all --to utf8 -o " + (dir_ / "all").string()), 0) << stderr_;
  EXPECT_EQ(Names(dir_ / "all"), (std::vector<std::string>{"cover.txt", "esc.txt"}));
  EXPECT_EQ(Read(dir_ / "all/cover.txt"), "hi\n");

  Write(dir_ / "art.ans", "ok\r\n\x1B[2Jno");
  EXPECT_EQ(Run("import " + (dir_ / "art.ans").string() + " -o " + (dir_ / "art.txt").string()), 1);
  // Offsets count from 0: "ok", CR and LF are bytes 0 to 3, so the escape is byte 4.
  EXPECT_EQ(stderr_, "kelmar-mag: " + (dir_ / "art.ans").string() +
                         ": byte 4: \"\\x1B[2J\" is not taken: only colours, cursor moves within the line, and save "
                         "and restore\n");
  EXPECT_FALSE(fs::exists(dir_ / "art.txt"));
  Write(dir_ / "art.ans", "\x1B[1;31mred\x1B[0m\r\n");
  ASSERT_EQ(Run("import " + (dir_ / "art.ans").string() + " -o " + (dir_ / "art.txt").string()), 0) << stderr_;
  // Red is 4 in the attribute's colour order and bold adds 8, which gives 0Ch. The final reset
  // leaves no code in the text.
  EXPECT_EQ(Read(dir_ / "art.txt"), "@X0Cred\n");
  EXPECT_NE(stderr_.find("=art= " + (dir_ / "art.txt").string()), std::string::npos) << stderr_;
}

TEST_F(MagtoolCommand, HelpAndUsage) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(stdout_.find("kelmar-mag pack"), std::string::npos);
  // Status 2 is for a wrong command line; work that fails, like the missing file below, gives 1.
  EXPECT_EQ(Run("pack only-one"), 2);
  EXPECT_NE(stderr_.find("Usage:"), std::string::npos);
  EXPECT_EQ(Run("unpack " + (dir_ / "missing.dat").string() + " " + dir_.string()), 1);
  EXPECT_NE(stderr_.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace kelmar
