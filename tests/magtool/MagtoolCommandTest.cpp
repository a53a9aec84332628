// The kelmar-mag program as the build and a person run it.
#include "tests/magtool/MagtoolCommand.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace kelmar {
namespace {

using namespace std::string_literals;

// The round trip takes two runs, with the unpacked sources on disk between them, so whatever
// unpack fails to record there is lost to pack and shows in the comparison of bytes.
TEST_F(MagtoolCommand, UnpackThenPackGivesTheSameFileAndNamesTheSourcesForMake) {
  // The s suffix keeps the bytes after the NUL, which a plain literal would cut off. The parts
  // likely to be lost are all here: text before the first section, a last =End= that ends in CR
  // alone, and bytes after the 1Ah.
  std::string magazine =
      "header\r\n=Cover=\r\n@X1F\xDB\r\n=End=\r\n=Goodbye=\r\nbye\r\n=End=\r\x1A\x00tail"s;
  Write(dir_ / "in.dat", magazine);
  // The later steps read what this run writes, so a failure must stop the test here.
  ASSERT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "src").string()), 0)
      << stderr_;
  // Byte DBh becomes U+2588 in UTF-8 and CR LF becomes LF, while the colour code @X1F stays as it
  // is typed.
  EXPECT_EQ(Read(dir_ / "src/sections/cover.txt"), "@X1F\u2588\n");
  // It has no =Matrix=, which the check calls an error: packed as it is when forced.
  ASSERT_EQ(Run("pack --force --depfile " + (dir_ / "out.d").string() + " " +
                (dir_ / "src/sections.list").string() + " " + (dir_ / "out.dat").string()),
            0)
      << stderr_;
  EXPECT_EQ(Read(dir_ / "out.dat"), magazine);
  // One make rule: the magazine, then the manifest, then the section files in the manifest's
  // order, each on a continued line of its own.
  EXPECT_EQ(Read(dir_ / "out.d"), (dir_ / "out.dat").string() + ": \\\n  " +
                                      (dir_ / "src/sections.list").string() + " \\\n  " +
                                      (dir_ / "src/sections/cover.txt").string() + " \\\n  " +
                                      (dir_ / "src/sections/goodbye.txt").string() + "\n");
}

TEST_F(MagtoolCommand, NonCp437SourceFailsWithItsPlaceAndLeavesNoMagazine) {
  Write(dir_ / "m/sections.list", "=Cover= sections/cover.txt\n");
  // U+2584 is in code page 437, so a character outside ASCII is not a fault in itself; U+20AC is
  // the one that has no byte there.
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
  // Also makes m and m/sections, which the FIFO and the link below need.
  fs::create_directories(m / "sections/directory.txt");
  // Nothing holds the other end, so a plain open for reading would wait until RunShell's timeout
  // ends the run.
  ASSERT_EQ(::mkfifo((m / "sections/fifo.txt").c_str(), 0600), 0);
  // The message expected is "a character device", not "a symbolic link": a source is judged by
  // what its link leads to, unlike an output, where the link itself is refused.
  fs::create_symlink("/dev/zero", m / "sections/device.txt");
  const struct {
    std::string source;
    std::string kind;
  } cases[] = {
      {"directory.txt", "a directory"}, {"fifo.txt", "a FIFO"}, {"device.txt", "a character device"}};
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
  // Both links below point here, so a write through either would change these bytes.
  Write(dir_ / "out/victim", "keep me");
  fs::create_symlink("victim", dir_ / "out/out.dat.tmp");
  fs::create_symlink("victim", dir_ / "out/out.dat.d.tmp");
  // Forced because the manifest lists neither =Matrix= nor =Goodbye=, and pack would otherwise
  // refuse it before writing.
  ASSERT_EQ(Run("pack --force --depfile " + (dir_ / "out/out.dat.d").string() + " " + manifest + " " +
                (dir_ / "out/out.dat").string()),
            0)
      << stderr_;
  EXPECT_EQ(Read(dir_ / "out/victim"), "keep me");
  EXPECT_EQ(Read(dir_ / "out/out.dat"), "=Cover=\r\ncover\r\n=End=\r\n");
  // The exact list: both outputs, both links left where they were, and the victim. A temporary
  // file under another name would be one entry too many.
  EXPECT_EQ(Names(dir_ / "out"),
            (std::vector<std::string>{"out.dat", "out.dat.d", "out.dat.d.tmp", "out.dat.tmp", "victim"}));
}

// The link stands in turn for the manifest, for a section's file and for the directory of the
// sections; the last is refused with its own words, "write into" rather than "write over".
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
    // Each case starts from fresh directories, or the link of the case before would be the one
    // refused. remove_all takes away a link itself and not what it points to.
    fs::remove_all(dir_ / "out");
    fs::remove_all(dir_ / "elsewhere");
    Write(dir_ / "elsewhere/victim", "keep me");
    // For "sections/cover.txt" this makes out/sections a real directory, so that only the file is
    // a link; for the other two it makes out alone.
    fs::create_directories((dir_ / "out" / c.link).parent_path());
    // With the target "." the link leads to elsewhere itself, where a section written through it
    // would appear as a new file.
    fs::create_symlink(dir_ / "elsewhere" / c.target, dir_ / "out" / c.link);
    EXPECT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "out").string()), 1) << c.link;
    EXPECT_EQ(stderr_, "kelmar-mag: " + (dir_ / "out" / c.link).string() + " is " + c.kind + "\n");
    EXPECT_EQ(Read(dir_ / "elsewhere/victim"), "keep me") << c.link;
    // The line before catches a changed victim; this one catches a file added beside it.
    EXPECT_EQ(Names(dir_ / "elsewhere"), std::vector<std::string>{"victim"}) << c.link;
  }
  // Files of an earlier unpacking are replaced, not refused.
  fs::remove_all(dir_ / "out");
  ASSERT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "out").string()), 0) << stderr_;
  Write(dir_ / "out/sections/cover.txt", "edited\n");
  ASSERT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "out").string()), 0) << stderr_;
  EXPECT_EQ(Read(dir_ / "out/sections/cover.txt"), "cover\n");
  // The second unpacking must leave nothing but the section, neither a temporary file nor a copy
  // of the edited one.
  EXPECT_EQ(Names(dir_ / "out/sections"), std::vector<std::string>{"cover.txt"});
}

TEST_F(MagtoolCommand, CheckPassesTheSampleIssueAndFailsOnAnError) {
  // The sample issue, both as its manifest and packed.
  EXPECT_EQ(Run("check " + std::string(KELMAR_SAMPLE_MANIFEST)), 0);
  // Empty, not merely free of errors: a warning about the sample would leave the status at 0 and
  // still fail here.
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Run("check " + std::string(KELMAR_MAGAZINE_FILE)), 0);
  EXPECT_EQ(stderr_, "");

  // The three sections are all present and share one source, so the fault in c.txt is not mixed
  // with findings about a missing section.
  Write(dir_ / "m/sections.list", "=Cover= c.txt\n=Matrix= c.txt\n=Goodbye= c.txt\n");
  Write(dir_ / "m/c.txt", "@x1Fbad\n");
  const std::string manifest = (dir_ / "m/sections.list").string();
  EXPECT_EQ(Run("check " + manifest), 1);
  // Only the first finding is compared, up to its line end. Column 2 is the x itself, after the @.
  EXPECT_EQ(stderr_.substr(0, stderr_.find('\n')),
            (dir_ / "m/c.txt").string() + ":1:2: error: a small x: the reader shows \"@x1F\" as text; write \"@X1F\"");
  // --quiet silences the findings but must not change the status.
  EXPECT_EQ(Run("check --quiet " + manifest), 1);
  EXPECT_EQ(stderr_, "");
  // Warnings alone pass.
  Write(dir_ / "m/c.txt", std::string(80, '-') + "\n");
  // =Matrix= gets a file of its own, so the line of 80 dashes now stands in the cover and the
  // goodbye only.
  Write(dir_ / "m/sections.list", "=Cover= c.txt\n=Matrix= m.txt\n=Goodbye= c.txt\n");
  Write(dir_ / "m/m.txt", "\n");
  EXPECT_EQ(Run("check " + manifest), 0);
  EXPECT_NE(stderr_.find(": warning: "), std::string::npos) << stderr_;
}

TEST_F(MagtoolCommand, CheckReadsAManifestByItsShapeAndReportsItsFault) {
  Write(dir_ / "c.txt", "cover\n");
  const struct {
    std::string file;
    std::string bytes;
    // Columns count from 1: in "=Matrix= c.txt crlf" the marker fills 1 to 8 and the file 10 to
    // 14, so crlf starts at 16. For "=Cover=" with no file, the place is column 8, just past its
    // end.
    std::string first;  // the first line of standard error, after the file name
  } cases[] = {
      // A fault further on: the one finding, not a magazine's.
      {"m.list", "=Cover= c.txt\n=Matrix= c.txt crlf\n=Goodbye= c.txt\n",
       ":2:16: error: unknown line end 'crlf'; use cr or none"},
      // The first entry itself at fault: its LF alone marks a manifest.
      {"m.list", "# a list\n\n=Cover=\n", ":3:8: error: expected the section's source file"},
      // Written on DOS, an entry line by itself marks a manifest.
      {"m.list", "=Cover= c.txt\r\ntext plain\r\n", ":2:6: error: expected a quoted string"},
      // A magazine's first line ends in CR LF and is no entry.
      {"k.dat", "# KELMAR 8\r\n=Cover=\r\ncover\r\n=End=\r\n",
       ":4:1: error: the reader asks for =Matrix=, which the magazine lacks"},
  };
  for (const auto& c : cases) {
    Write(dir_ / c.file, c.bytes);
    EXPECT_EQ(Run("check " + (dir_ / c.file).string()), 1) << c.first;
    EXPECT_EQ(stderr_.substr(0, stderr_.find('\n')), (dir_ / c.file).string() + c.first);
    // Reading a manifest stops at its fault, so there is one line. The magazine is left out, as it
    // may have further findings: it lacks =Goodbye= too.
    if (c.file == "m.list") {
      EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
    }
  }
}

TEST_F(MagtoolCommand, CheckWritesNoByteOfItsInputRaw) {
  // A file's ESC or BEL on standard error would act on the terminal: set
  // its title, ring, or open a sequence that swallows the messages after.
  const std::string osc = "\x1B]0;PWNED\x07";
  // A contents section whose eleven titles and markers all carry the sequence. It is left open
  // here; the case that uses it adds the =End=.
  std::string contents = "=Contents=\r\nQUIT|\r\n";
  for (int i = 0; i < 11; ++i) contents += "t" + osc + "|=" + osc + "=\r\n";
  const struct {
    std::string file;
    std::string bytes;
    // Written for every case, but the k.dat cases do not name c.txt, so theirs is just empty.
    std::string source;  // of c.txt, for a manifest
  } cases[] = {
      {"k.dat", "=Cover=\r\n@X" + osc + "\r\n=End=\r\n", ""},
      {"k.dat", "=Cover=\r\n@X\x9B\x9B\r\n@x0\x9B\r\n=End=\r\n", ""},
      {"k.dat", "=" + osc + "=\r\nx\x07\r\n", ""},
      {"k.dat", contents + "=End=\r\n=" + osc + "=\r\n=End=\r\n=" + osc + "=\r\n", ""},
      {"m.list", "=Cover= c.txt\n" + osc + " c.txt\n", "x\n"},
      {"m.list", "=Cover= c" + osc + ".txt\n", "x\n"},
      {"m.list", "=Cover= c.txt " + osc + "\n", "x\n"},
      {"m.list", "text \"a\" \xC2\x9B" + osc + "\n", "x\n"},
      {"m.list", "=Cover= c.txt\n", osc + "\n"},
      {"m.list", "=Cover= c.txt\n=Matrix= c.txt\n=Goodbye= c.txt\n", "@X\u2190]\n"},
  };
  for (const auto& c : cases) {
    Write(dir_ / c.file, c.bytes);
    Write(dir_ / "c.txt", c.source);
    EXPECT_EQ(Run("check " + (dir_ / c.file).string()), 1) << c.bytes;
    // Without this, a check that printed nothing would pass the search below.
    EXPECT_FALSE(stderr_.empty()) << c.bytes;
    const auto raw = std::find_if(stderr_.begin(), stderr_.end(), [](char byte) {
      // Where char is signed, 9Bh is negative: it would count as below 20h, and so would the bytes
      // of ordinary UTF-8 text.
      const auto b = static_cast<unsigned char>(byte);
      // LF is allowed because it ends each message. 9Bh is the one-byte form of ESC [, which some
      // terminals obey.
      return (b < 0x20 && b != '\n') || b == 0x7F || b == 0x9B;
    });
    // The message is built only when the comparison fails, so raw is not dereferenced when it is
    // the end.
    EXPECT_EQ(raw, stderr_.end()) << "byte " << int{static_cast<unsigned char>(*raw)} << " at "
                                  << raw - stderr_.begin() << " of standard error, from " << c.file;
  }
}

TEST_F(MagtoolCommand, ExportRefusesWhatIsNoSectionMarker) {
  // Each names a line of the magazine, and was once exported from there on.
  Write(dir_ / "k.dat", "=Cover=\r\nhi\r\n=End=\r\n\r\nEnd\r\nsecret\r\n=End=\r\n");
  // A line "End" and a second =End= stand outside the section, so two of the markers asked for do
  // match a line of the file.
  const struct {
    // The command goes through a shell, which needs the two quotes to pass an empty argument;
    // without them the marker would vanish and --to would follow the magazine.
    std::string marker;  // as the shell reads it
    std::string message;
  } cases[] = {
      {"=End=", "=End= ends every section and opens none: name the section's marker, as in =Cover="},
      {"''", "\"\" is no section marker: a marker is \"=\", a name, \"=\", as in =Cover="},
      {"End", "\"End\" is no section marker: a marker is \"=\", a name, \"=\", as in =Cover="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run("export " + (dir_ / "k.dat").string() + " " + c.marker + " --to utf8 -o " +
                  (dir_ / "out.txt").string()),
              1)
        << c.marker;
    EXPECT_EQ(stderr_, "kelmar-mag: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.txt")) << c.marker;
  }
}

TEST_F(MagtoolCommand, ExportAndImportWriteWholeFilesOrNoneAndNameThePlaceOfAFault) {
  // =Cover= can be exported in every format used here; =Esc= holds a 1Bh in its second row, which
  // ANSI art cannot carry as a glyph.
  Write(dir_ / "k.dat", "=Cover=\r\n@X1Fhi\r\n=End=\r\n=Esc=\r\nok\r\na\x1B\r\n=End=\r\n"s);
  const std::string magazine = (dir_ / "k.dat").string();
  ASSERT_EQ(Run("export " + magazine + " =Cover= --to bin"), 0) << stderr_;
  // One row of 80 cells at two bytes each, the character and then its attribute: "hi" in 1Fh
  // starts 68h 1Fh 69h 1Fh.
  EXPECT_EQ(stdout_.size(), 160u);
  EXPECT_EQ(stdout_.substr(0, 4), "h\x1Fi\x1F");
  // A glyph that ANSI cannot hold: the place, and no file.
  EXPECT_EQ(Run("export " + magazine + " =Esc= --to ans -o " + (dir_ / "esc.ans").string()), 1);
  EXPECT_EQ(stderr_, magazine + ":6:2: =Esc= row 2: the glyph of byte 1Bh (\u2190) has no form in ANSI art\n");
  EXPECT_FALSE(fs::exists(dir_ / "esc.ans"));
  EXPECT_EQ(Run("export " + magazine + " --all --to ans -o " + (dir_ / "all").string()), 1);
  // The cover alone would have gone out, but the fault in =Esc= keeps it from being written as
  // well.
  EXPECT_FALSE(fs::exists(dir_ / "all/cover.ans"));
  ASSERT_EQ(Run("export " + magazine + " --all --to utf8 -o " + (dir_ / "all").string()), 0) << stderr_;
  EXPECT_EQ(Names(dir_ / "all"), (std::vector<std::string>{"cover.txt", "esc.txt"}));
  // The text format drops the colour code and ends the row with LF.
  EXPECT_EQ(Read(dir_ / "all/cover.txt"), "hi\n");

  Write(dir_ / "art.ans", "ok\r\n\x1B[2Jno");
  EXPECT_EQ(Run("import " + (dir_ / "art.ans").string() + " -o " + (dir_ / "art.txt").string()), 1);
  // The offset counts from 0: "ok" and CR LF are bytes 0 to 3, so the ESC is byte 4.
  EXPECT_EQ(stderr_, "kelmar-mag: " + (dir_ / "art.ans").string() +
                         ": byte 4: \"\\x1B[2J\" clears the screen after the art has begun: import each screen of "
                         "the art as a piece of its own\n");
  EXPECT_FALSE(fs::exists(dir_ / "art.txt"));
  Write(dir_ / "art.ans", "\x1B[1;31mred\x1B[0m\r\n");
  ASSERT_EQ(Run("import --screen " + (dir_ / "art.ans").string() + " -o " + (dir_ / "art.txt").string()), 0)
      << stderr_;
  // Red is 4 in a text-mode attribute and bold adds 8, hence 0C. With --screen the row stays
  // unpadded; without it, import fills such a row with spaces to column 79.
  EXPECT_EQ(Read(dir_ / "art.txt"), "@X0Cred\n");
  // Import also suggests the manifest entry, with a marker made from the file's name.
  EXPECT_NE(stderr_.find("=art= " + (dir_ / "art.txt").string()), std::string::npos) << stderr_;
}

TEST_F(MagtoolCommand, PackChecksAsCheckDoesAndRefusesAnErrorUnlessForced) {
  const fs::path m = dir_ / "m";
  Write(m / "sections.list", "=Cover= c.txt\n=Matrix= c.txt\n=Goodbye= c.txt\n=Contents= contents.txt\n");
  Write(m / "c.txt", "screen\n");
  // A title of 43 characters: the menu's field holds 25.
  std::string contents = std::string(43, 'T') + "|=Cover=\nQUIT|\n";
  // Ten more entries, so the menu has eleven articles and the long title is left as the one error
  // that pack counts below.
  for (int i = 0; i < 10; ++i) contents += "Again|=Cover=\n";
  Write(m / "contents.txt", contents);
  const std::string manifest = (m / "sections.list").string(), out = (dir_ / "out.dat").string();
  ASSERT_EQ(Run("check " + manifest), 1);
  // Kept to show that pack reports exactly what check does, and adds its refusal as a last line.
  const std::string checked = stderr_;
  ASSERT_NE(checked.find(": error: "), std::string::npos) << checked;
  EXPECT_EQ(Run("pack " + manifest + " " + out), 1);
  EXPECT_EQ(stderr_, checked + "kelmar-mag: not packed: 1 error above; --force packs it as it is\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Run("pack --force " + manifest + " " + out), 0);
  // Forcing changes the outcome, not the report: the same findings appear, now without the
  // refusal.
  EXPECT_EQ(stderr_, checked);
  EXPECT_TRUE(fs::exists(out));
}

// pad pads the articles a manifest lists, and what else it is given, all
// or none; the screens and the contents stay as they are, and the check
// then finds nothing to say of the articles.
TEST_F(MagtoolCommand, PadPadsArticlesInPlaceAllOrNone) {
  const fs::path m = dir_ / "m";
  std::string article;
  // Every third line, from the first on, is blank and the others are coloured, so the padding is
  // tried both on empty lines and on lines with a colour still set.
  for (int i = 0; i < 30; ++i) article += i % 3 ? "@X0Eline " + std::to_string(i) + "\n" : "\n";
  std::string contents = "News|=news=\nQUIT|\n";
  for (int i = 0; i < 10; ++i) contents += "More news|=news=\n";
  Write(m / "sections.list", "=Cover= s/cover.txt\n=Matrix= s/cover.txt\n=Goodbye= s/cover.txt\n"
                             "=Contents= s/contents.txt\n=news= s/news.txt\n");
  Write(m / "s/cover.txt", "cover\n");
  Write(m / "s/contents.txt", contents);
  Write(m / "s/news.txt", article);
  Write(dir_ / "loose.txt", "loose\n");
  // FFh occurs nowhere in UTF-8, so this file cannot be read as a source.
  Write(dir_ / "bad.txt", "\xFF\n");
  const std::string manifest = (m / "sections.list").string();
  ASSERT_EQ(Run("check " + manifest), 0);
  // The lines that stop short of their neighbours, in one finding.
  EXPECT_EQ(stderr_, (m / "s/news.txt").string() +
                         ":1:1: warning: the pager can leave old text standing after 14 lines: 1, 4, 5, 6, 7 and 9 "
                         "more, which end before lines that stand on their rows when the page moves; \"kelmar-mag pad " +
                         (m / "s/news.txt").string() + "\" pads them to column 79\n");
  // A fault in any file: none is written.
  EXPECT_EQ(Run("pad " + manifest + " " + (dir_ / "bad.txt").string()), 1);
  EXPECT_EQ(stderr_, (dir_ / "bad.txt").string() + ":1:1: malformed UTF-8\n");
  // The article comes before the bad file on the command line and must still have its old bytes.
  EXPECT_EQ(Read(m / "s/news.txt"), article);

  // A file named twice is padded once.
  ASSERT_EQ(Run("pad " + manifest + " " + (dir_ / "loose.txt").string() + " " + (m / "s/../s/news.txt").string()), 0)
      << stderr_;
  // The article is reached through the manifest and again as s/../s/news.txt, yet is reported
  // once, under the manifest's path. All 30 lines count, the blank ones too.
  EXPECT_EQ(stderr_, (m / "s/news.txt").string() + ": 30 lines padded to column 79\n" +
                         (dir_ / "loose.txt").string() + ": 1 line padded to column 79\n");
  EXPECT_EQ(Read(m / "s/cover.txt"), "cover\n");
  EXPECT_EQ(Read(m / "s/contents.txt"), contents);
  // Five letters and 74 spaces make 79 columns.
  EXPECT_EQ(Read(dir_ / "loose.txt"), "loose" + std::string(74, ' ') + "\n");
  const std::string padded = Read(m / "s/news.txt");
  EXPECT_TRUE(padded.starts_with(std::string(79, ' ') + "\n@X0Eline 1@X07" + std::string(73, ' ') + "\n")) << padded;
  EXPECT_EQ(Run("check " + manifest), 0);
  // The warning from before the padding is gone, and the padding has brought no new one.
  EXPECT_EQ(stderr_, "");
  // Padded once, there is nothing left to pad.
  ASSERT_EQ(Run("pad " + manifest), 0);
  EXPECT_EQ(stderr_, "");
  // A second run must not add another @X07 or more spaces.
  EXPECT_EQ(Read(m / "s/news.txt"), padded);
}

// Help that was asked for goes to standard output with status 0; a usage error goes to standard
// error with 64.
TEST_F(MagtoolCommand, HelpAndUsage) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(stdout_.find("kelmar-mag pack"), std::string::npos);
  // A usage error: what was wrong, then the forms of the commands (EX_USAGE).
  EXPECT_EQ(Run("pack only-one"), 64);
  EXPECT_TRUE(stderr_.starts_with("kelmar-mag: pack needs OUT.dat\nUsage:")) << stderr_;
  // A well-formed command whose file is missing gives 1, not 64, so a script can tell a wrong call
  // from a failed run.
  EXPECT_EQ(Run("unpack " + (dir_ / "missing.dat").string() + " " + dir_.string()), 1);
  EXPECT_NE(stderr_.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace kelmar
