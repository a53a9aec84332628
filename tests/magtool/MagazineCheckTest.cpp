// The check: each fault an author can make, found at its place; a magazine
// without faults passes with nothing to say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magtool/MagazineCheck.h"

namespace kelmar {
namespace {

using namespace std::string_literals;

// The articles of the built-in menu but its first, =intro8=.
constexpr const char* kOtherArticles[] = {"=tv-retro=", "=tv-www=", "=tv-cndr=", "=tv-edch=", "=x_rpst=",
                                          "=tv-net=",   "=qa-cmint=", "=hirev=", "=ansirev=", "=vo-scene="};

// The three screens, each a line, around the body of one article that the
// built-in menu asks for; every other article the built-in menu names is
// there empty.
std::string Magazine(const std::string& article, const std::string& extra = "") {
  std::string out = "=Cover=\r\ncover\r\n=End=\r\n=Matrix=\r\nback\r\n=End=\r\n";
  out += "=intro8=\r\n" + article + "=End=\r\n";
  for (const char* marker : kOtherArticles) out += std::string(marker) + "\r\n=End=\r\n";
  // `extra` stands before =Goodbye= and brings whole sections, markers and line ends included.
  return out + extra + "=Goodbye=\r\nbye\r\n=End=\r\n";
}

// The magazine with contents of its own (from line 29) that name the same
// articles, the first of them under `title`.
std::string WithContents(const std::string& title) {
  std::string contents = "=Contents=\r\n" + title + "|=intro8=\r\n";
  for (const char* marker : kOtherArticles) contents += "Article|" + std::string(marker) + "\r\n";
  // The QUIT entry has an empty marker. Without an entry like it the contents count as malformed,
  // as a row of the fault table shows, and the title under test would not be the first thing
  // found.
  return Magazine("", contents + "QUIT|\r\n=End=\r\n");
}

// Adds no line ends, so it serves both for long lines and for sources, whose lines end in LF
// alone.
std::string Repeat(int count, const std::string& text) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// For the bytes of a magazine, where lines end in CR LF.
std::string Lines(int count, const std::string& line) { return Repeat(count, line + "\r\n"); }

TEST(MagazineCheck, AMagazineWithoutFaultsHasNothingToSay) {
  const auto findings = CheckMagazine(Magazine("@X1FHello@X07 a@b @x and me@xyz.org\r\n" + std::string(79, '-') + "\r\n"),
                                      "k.dat");
  // Reports each finding in full, where a bare check for an empty list would tell only that there
  // were some.
  for (const Finding& finding : findings) ADD_FAILURE() << FormatFinding(finding);
}

TEST(MagazineCheck, FindsEachFaultAtItsPlace) {
  const std::string k80(80, 'x');
  // Columns count bytes from 1, colour codes included, while widths count only what shows. "@X1F"
  // with 81 characters behind it is at fault at column 4 + 81 = 85. 64 codes of 4 bytes make 256
  // bytes with nothing visible, yet pass the limit of 255. The Ctrl-Z is at byte 12, counted from
  // 0: 9 bytes of "=Cover=\r\n" and 3 of "c\r\n".
  const struct {
    const char* fault;
    std::string magazine;
    // A wrong digit is placed at the digit, a small x at the x, a code cut off at its "@":
    // "text@X1" gives column 5. Control bytes of the magazine come back escaped, as \x1B, so that
    // a finding cannot send a sequence to the terminal.
    std::string expected;  // the first finding, formatted
  } rows[] = {
      {"small x", Magazine("ab@x0e\r\n"),
       "k.dat:8:4: error: =intro8= line 1: a small x: the reader shows \"@x0e\" as text; write \"@X0E\""},
      {"foreground not a hex digit", Magazine("@X9Z\r\n"),
       "k.dat:8:3: error: =intro8= line 1: background '9' cannot be shown (blink or iCE colours): \"@X9Z\" "
       "keeps the background it found"},
      {"small hex digit", Magazine("@X0a\r\n"),
       "k.dat:8:4: error: =intro8= line 1: 'a' is no foreground digit (0-9, A-F in capitals): \"@X0a\" keeps the "
       "foreground it found; write \"@X0A\""},
      {"background 8-F", Magazine("@XC1x\r\n"),
       "k.dat:8:3: error: =intro8= line 1: background 'C' cannot be shown (blink or iCE colours): \"@XC1\" keeps "
       "the background it found"},
      {"code cut off", Magazine("text@X1\r\n"),
       "k.dat:8:5: error: =intro8= line 1: the colour code \"@X1\" is cut off by the end of the line"},
      {"81 visible", Magazine("@X1F" + k80 + "y\r\n"),
       "k.dat:8:85: error: =intro8= line 1: 81 visible characters pass column 80: the line wraps onto the next "
       "row"},
      {"80 visible in an article", Magazine(k80 + "\r\n"),
       "k.dat:8:80: warning: =intro8= line 1: 80 visible characters pass column 79: on the page's last row the "
       "page scrolls up a row"},
      {"over 255", Magazine(Repeat(64, "@X0F") + "\r\n"),
       "k.dat:8:256: error: =intro8= line 1: the line has 256 characters: the reader cuts it after 255"},
      {"bell", Magazine("a\x07\r\n"), "k.dat:8:2: error: =intro8= line 1: byte 07h (\u2022) rings the bell instead of showing"},
      {"backspace", Magazine("\x08\r\n"),
       "k.dat:8:1: error: =intro8= line 1: byte 08h (\u25D8) moves the cursor back instead of showing"},
      {"line feed", Magazine("ab\ncd\r\n"),
       "k.dat:8:3: error: =intro8= line 1: byte 0Ah (\u25D9) moves the cursor down a row instead of showing"},
      {"Ctrl-Z inside a section", "=Cover=\r\nc\r\n\x1A=End=\r\n"s,
       "k.dat:1:1: error: no \"=End=\" follows =Cover=: the text ends at the Ctrl-Z at byte 12"},
      {"missing =End=", "=Matrix=\r\nm\r\n=End=\r\n=Cover=\r\nc\r\n"s,
       "k.dat:4:1: error: no \"=End=\" follows =Cover=: the section runs to the end of the file"},
      {"an =End= in other letters", Magazine("=end=\r\n"),
       "k.dat:8:1: warning: =intro8= line 1: this is not \"=End=\" to the reader: the section goes on"},
      {"missing screen", "=Cover=\r\nc\r\n=End=\r\n"s,
       "k.dat:3:1: error: the reader asks for =Matrix=, which the magazine lacks"},
      {"doubled", Magazine("", "=Cover=\r\nagain\r\n=End=\r\n"),
       "k.dat:29:1: error: =Cover= again: the reader only ever reaches the first, on line 1 of k.dat"},
      {"nobody asks", Magazine("", "=extra=\r\n=End=\r\n"),
       "k.dat:29:1: warning: nobody asks for the section =extra=: the reader never shows it"},
      {"cover over 24 rows", "=Cover=\r\n"s + Lines(25, "c") + "=End=\r\n",
       "k.dat:26:1: error: =Cover= line 25: =Cover= has 25 lines; a screen has 24 rows before the screen scrolls"},
      {"80 visible in the painted background",
       "=Cover=\r\n=End=\r\n=Matrix=\r\n"s + k80 + "\r\n=End=\r\n",
       "k.dat:4:80: error: =Matrix= line 1: 80 visible characters pass column 79: the cursor leaves the row and "
       "the next row stays blank"},
      {"a terminal sequence in a colour code", Magazine("@X\x1B]0;PWNED\x07\r\n"),
       "k.dat:8:3: error: =intro8= line 1: background '\\x1B' is no background digit (0-7): \"@X\\x1B]\" keeps "
       "the background it found"},
      {"a terminal sequence in a marker", Magazine("", "=\x1B[2J\x9B=\r\n=End=\r\n"),
       "k.dat:29:1: warning: nobody asks for the section =\\x1B[2J\\x9B=: the reader never shows it"},
      {"bell in a title", WithContents("Ne\x07ws"),
       "k.dat:30:3: error: =Contents= line 1: byte 07h (\u2022) rings the bell instead of showing"},
      {"backspace in a title", WithContents("\x08News"),
       "k.dat:30:1: error: =Contents= line 1: byte 08h (\u25D8) moves the cursor back instead of showing"},
      {"line feed in a title", WithContents("News\n"),
       "k.dat:30:5: error: =Contents= line 1: byte 0Ah (\u25D9) moves the cursor down a row instead of showing"},
      {"a short line in a long article", Magazine(Lines(2, std::string(79, 'x')) + "short\r\n" + Lines(27, std::string(79, 'x'))),
       "k.dat:10:6: warning: =intro8= line 3: the pager can leave old text standing after 1 line: 3, which end "
       "before lines that stand on their rows when the page moves; \"kelmar-mag pad\" pads them to column 79 in the "
       "sources (\"kelmar-mag unpack k.dat DIR\", then pad and pack DIR/sections.list)"},
      {"malformed contents", Magazine("", "=Contents=\r\n" + Lines(12, "Title|=intro8=") + "=End=\r\n"),
       "k.dat:30:1: error: =Contents= line 1: no entry quits: one line must have an empty marker, as in QUIT|; the reader shows "
       "its built-in contents instead"},
  };
  // Some rows leave out screens that the reader asks for, so their magazines can have more faults
  // than the one named. The row's own fault has to come first.
  for (const auto& row : rows) {
    const auto findings = CheckMagazine(row.magazine, "k.dat");
    // Ends the test on an empty list, since front() may not be called on one.
    ASSERT_FALSE(findings.empty()) << row.fault;
    EXPECT_EQ(FormatFinding(findings.front()), row.expected) << row.fault;
  }
}

// The same kind of line on both sides, with one fault each: 80 visible characters in an article
// are only a warning, a small x in a colour code is an error. A magazine with nothing but warnings
// must not count as having errors.
TEST(MagazineCheck, ErrorsAndWarningsDecideTheVerdict) {
  EXPECT_FALSE(HasErrors(CheckMagazine(Magazine(std::string(80, 'x') + "\r\n"), "k.dat")));
  EXPECT_TRUE(HasErrors(CheckMagazine(Magazine("@x1f\r\n"), "k.dat")));
}

TEST(MagazineCheck, AMagazinesOwnContentsDecideWhichSectionsAreAskedFor) {
  // Twelve entries, as in the other well-formed contents of these tests: QUIT and eleven that ask
  // for the same missing section. The built-in menu's articles are missing too, but with contents
  // of the magazine's own nobody asks for them.
  std::string contents = "=Contents=\r\nQUIT|\r\n" + Lines(11, "News|=news=") + "=End=\r\n";
  const auto findings =
      CheckMagazine("=Cover=\r\n=End=\r\n=Matrix=\r\n=End=\r\n=Goodbye=\r\n=End=\r\n" + contents, "k.dat");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(FormatFinding(findings[0]),
            "k.dat:9:6: warning: =Contents= line 2: the contents ask for =news=, which the magazine lacks: it shows a "
            "one-line note instead");
}

TEST(MagazineCheck, AManifestsFaultsStandAtTheirSources) {
  // The "text" entry puts a line before =Cover= that belongs to no source, and two entries share
  // m.txt. Neither may shift the places reported.
  const std::string manifest =
      "text \"head\"\n=Cover= cover.txt\n=Matrix= m.txt\n=Goodbye= m.txt\n=Contents= c.txt\n=news= news.txt\n";
  // Stands in for the disk. The path comes as the manifest writes it, and the name returned with
  // the text is the one that findings show: "cover.txt" is asked for, "src/cover.txt" is reported.
  auto read = [](const std::string& path) {
    if (path == "cover.txt") return SourceFile{"src/cover.txt", "fine\n@X1fbad\n"};
    if (path == "c.txt") return SourceFile{"src/c.txt", "News|=news=\nQUIT|\n" + Repeat(10, "Lost|=lost=\n")};
    if (path == "news.txt") return SourceFile{"src/news.txt", std::string(79, '-') + "\n" + Repeat(24, "news\n")};
    return SourceFile{"src/" + path, "x\n"};
  };
  const auto findings = CheckManifest(manifest, "src/list", read);
  std::vector<std::string> formatted;
  for (const Finding& finding : findings) formatted.push_back(FormatFinding(finding));
  EXPECT_EQ(formatted,
            (std::vector<std::string>{
                "src/cover.txt:2:4: error: 'f' is no foreground digit (0-9, A-F in capitals): \"@X1f\" keeps the "
                "foreground it found; write \"@X1F\"",
                // The contents line that names a missing article.
                "src/c.txt:3:6: warning: the contents ask for =lost=, which the magazine lacks: it shows a one-line "
                "note instead",
                "src/news.txt:2:5: warning: the pager can leave old text standing after 1 line: 2, which end before "
                "lines that stand on their rows when the page moves; \"kelmar-mag pad src/news.txt\" pads them to "
                "column 79"}));
  // What stops the packer is the one finding.
  const auto stopped = CheckManifest("=Cover= cover.txt\n", "src/list", [](const std::string&) {
    return SourceFile{"src/cover.txt", "=End=\n"};
  });
  // This manifest lacks =Matrix= and =Goodbye= as well, but without a packed magazine there is
  // nothing further to check, so the packer's error stands alone.
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(FormatFinding(stopped[0]), "src/cover.txt:1:1: error: a line \"=End=\" would end the section here");
}

}  // namespace
}  // namespace kelmar
