/*
 * Packs manifests and section sources held in memory and compares the outcome byte for byte. One
 * test builds a magazine from every kind of entry and line end; the other feeds one fault at a
 * time and expects a SourceError whose text gives file, line and column. Sources are UTF-8 with LF
 * line ends, the magazine is code page 437 with CR LF, so both conversions are checked together.
 * Faults in the manifest are reported under the name sections.list, faults in a section under the
 * source's own path.
 */
#include "magtool/MagazinePack.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/magtool/PackFromMemory.h"
#include "magtool/SourceError.h"

namespace kelmar {
namespace {

// An entry's line end is CR LF unless "cr" or "none" follows, and for a section that choice
// touches only the "=End=" line: =Empty= keeps CR LF after its marker and gets a lone CR after
// "=End=".
TEST(MagazinePack, WritesEveryEntryInCodePage437WithItsLineEnds) {
  std::string manifest =
      "# a note\n"
      "\n"
      "text \"KELMAR \\\"8\\\" \\\\ \u2588\"\n"
      "  =Cover=   sections/cover.txt\n"
      "=Empty= sections/empty.txt cr\n"
      "text \"lone\" cr\n"
      "=Last= sections/last.txt none\n"
      "tail \"\\x1ASAUCE\\x00\\xff\"\n";
  std::map<std::string, std::string> sources = {
      {"sections/cover.txt", "@X0E\u2588\u2584\u2580\u2591\u2592\u2593 \u263A\u25D9\u00A0\n\n=End= \n"},
      {"sections/empty.txt", ""},
      {"sections/last.txt", "no line end"},
  };
  // The comment and the empty line of the manifest leave no trace. "no line end" still gets CR LF,
  // or "=End=" would not start a line. The tail follows at once, since =Last= ends with "none",
  // and gets no line end itself.
  std::string expected =
      "KELMAR \"8\" \\ \xDB\r\n"
      "=Cover=\r\n@X0E\xDB\xDC\xDF\xB0\xB1\xB2 \x01\x0A\xFF\r\n\r\n=End= \r\n=End=\r\n"
      "=Empty=\r\n=End=\r"
      "lone\r"
      "=Last=\r\nno line end\r\n=End="
      "\x1ASAUCE";
  // The length is given because a plain literal would stop at the 00h.
  expected += std::string("\0\xFF", 2);
  EXPECT_EQ(PackFromMemory(manifest, sources), expected);
}

// A column in the manifest is that of the word at fault: in "=A= sections/a.txt crlf" the marker
// and a blank take 4 characters, the path 14, a blank 1, so "crlf" is at 20. A bad escape is
// placed at its backslash, but a byte that no line can hold at the opening quote. The CR LF line
// ends of the manifest itself are no fault: the row with "dos" gets past its first line.
TEST(MagazinePack, FaultsAreReportedAtFileLineAndColumn) {
  const std::string kManifest = "=A= sections/a.txt\n";
  struct Case {
    std::string manifest;
    std::string source;  // of sections/a.txt
    // The whole text of the exception, compared exactly, so a change of wording has to be made
    // here too.
    std::string error;
  } cases[] = {
      // Columns count characters: the euro sign is the third, after two 3-byte blocks.
      {kManifest, "ok\n\u2588\u2588\u20AC\n",
       "sections/a.txt:2:3: U+20AC '\u20AC' is not a code page 437 character"},
      {kManifest, "a\tb\n", "sections/a.txt:1:2: U+0009 is not a code page 437 character"},
      {kManifest, "dos\r\n", "sections/a.txt:1:4: CR: section sources end their lines with LF alone"},
      {kManifest, "\xEF\xBB\xBFtext\n", "sections/a.txt:1:1: U+FEFF '\uFEFF' is not a code page 437 character"},
      {kManifest, "\u2588\xC3(\n", "sections/a.txt:1:2: malformed UTF-8"},
      {kManifest, "x\xED\xA0\x80\n", "sections/a.txt:1:2: malformed UTF-8"},
      {kManifest, "x\xC0\xAF\n", "sections/a.txt:1:2: malformed UTF-8"},
      {kManifest, "a\n=End=\nb\n", "sections/a.txt:2:1: a line \"=End=\" would end the section here"},
      {kManifest, "la \u266A\n",
       "sections/a.txt:1:4: '\u266A' stands for byte 0Dh, which ends a line in the magazine"},
      {kManifest, "go \u2192 on\n",
       "sections/a.txt:1:4: '\u2192' stands for byte 1Ah (Ctrl-Z), which ends the magazine's text"},
      {"=A= sections/missing.txt\n", "",
       "sections.list:1:1: cannot read sections/missing.txt: No such file or directory"},
      {"text \"dos\"\r\n=A= sections/a.txt crlf\r\n", "",
       "sections.list:2:20: unknown line end 'crlf'; use cr or none"},
      {"\nsection =A= a.txt\n", "",
       "sections.list:2:1: unknown entry 'section'; expected a =Marker=, text or tail"},
      {"=A=\n", "", "sections.list:1:4: expected the section's source file"},
      {"=A= sections/a.txt crlf\n", "", "sections.list:1:20: unknown line end 'crlf'; use cr or none"},
      {"=End= sections/a.txt\n", "", "sections.list:1:1: =End= cannot open a section"},
      {"= sections/a.txt\n", "",
       "sections.list:1:1: \"=\" is no marker: a marker is \"=\", a name, \"=\", as in =Cover="},
      {"text \"x\"\n  =x sections/a.txt\n", "",
       "sections.list:2:3: \"=x\" is no marker: a marker is \"=\", a name, \"=\", as in =Cover="},
      // Input echoed in a message has its control bytes escaped; a file
      // name, echoed as it is, may hold none.
      {"=A= sections/\x1B]0;x\x07.txt\n", "",
       "sections.list:1:14: U+001B is a control character: a file name cannot hold it"},
      {"=A= sections/\xC2\x9B.txt\n", "",
       "sections.list:1:14: U+009B is a control character: a file name cannot hold it"},
      {"\x1B[31m a.txt\n", "",
       "sections.list:1:1: unknown entry '\\x1B[31m'; expected a =Marker=, text or tail"},
      {"=A\u20AC= sections/a.txt\n", "", "sections.list:1:3: U+20AC '\u20AC' is not a code page 437 character"},
      {"text \"ab\u20AC\"\n", "", "sections.list:1:9: U+20AC '\u20AC' is not a code page 437 character"},
      {"text \"open\n", "", "sections.list:1:6: the string has no closing quote"},
      {"text \"a\\n\"\n", "", "sections.list:1:8: unknown escape; use \\\" \\\\ or \\xHH"},
      {"text \"a\\x4\"\n", "", "sections.list:1:8: unknown escape; use \\\" \\\\ or \\xHH"},
      {"text \"a\\x1A\"\n", "", "sections.list:1:6: a line cannot hold byte 0Dh (CR) or 1Ah (Ctrl-Z)"},
      {"text plain\n", "", "sections.list:1:6: expected a quoted string"},
      {"text \"a\" none cr\n", "", "sections.list:1:15: unexpected 'cr'"},
      {"tail \"x\" none\n", "", "sections.list:1:10: unexpected 'none'"},
      {"text \"\xFF\"\n", "", "sections.list:1:7: malformed UTF-8"},
  };
  // a.txt is supplied in each case, even where its text is empty, so a manifest that names it
  // cannot fail for want of the file. Only the row with missing.txt names a file that the map
  // lacks.
  for (const auto& c : cases) {
    try {
      PackFromMemory(c.manifest, {{"sections/a.txt", c.source}});
      // Reached only when packing did not throw. Without it a fault that is no longer noticed
      // would pass in silence.
      ADD_FAILURE() << "packed without error: " << c.error;
    } catch (const SourceError& error) {
      // EXPECT, not ASSERT, so that one changed message does not hide the cases after it.
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

}  // namespace
}  // namespace kelmar
