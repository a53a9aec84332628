// kelmar-mag's export forms of a small magazine, kept byte for byte in
// tests/golden/export/ so that any change to what the tool writes shows as
// a diff there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/GoldenFile.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using namespace std::string_literals;

// Three sections, each a few lines of code page 437 with CR LF line ends.
const std::vector<std::string> kMagazineLines = {
    "A note outside the sections, which no export shows.",
    "=Colours=",
    "@X1E Yellow on blue @X07 grey @X4F bright white on red @X0A green on black",
    "@X70 0 @X71 1 @X72 2 @X73 3 @X74 4 @X75 5 @X76 6 @X77 7 @X07 backgrounds",
    // A colour character out of its range leaves that colour; "@" with no
    // "X" shows; a code cut off by the line's end sets only its background.
    "@X0Cred @X9Fbackground 9 @X1xforeground x, a lone @ shows, cut off@X3",
    "=End=",
    "=Glyphs=",
    // The pictures of the control bytes that show (not 07h, 08h, 0Ah, 0Dh,
    // 1Ah, nor 1Bh, which ANSI art cannot hold), and 00h, blank.
    "@X0E\x01\x02\x03\x04\x05\x06 \x09\x0B\x0C\x0E\x0F \x10\x11\x12\x13\x14\x15\x16\x17\x18\x19 \x1C\x1D\x1E\x1F "
    "[\x00]"s,
    // Shades and blocks, in two colours; box drawing; letters above 7Fh.
    "\xB0\xB1\xB2\xDB\xDC\xDF\xDD\xDE @X1B\xB0\xB1\xB2\xDB @X07\xC9\xCD\xCD\xBB\xC8\xCD\xCD\xBC \x80\x81\x82\x9B "
    "\xE1\xE3\xF8\xFB\xFD\xFF.",
    "@X1F<b>\"Tom\" & 'Jerry'</b>@X07 as text",
    "=End=",
    "=Wide=",
    // Exactly 80 columns: the row is full, and the next starts below it.
    "@X2E....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8",
    "after the full row",
    "=End=",
};

std::string Magazine() {
  std::string bytes;
  for (const std::string& line : kMagazineLines) bytes += line + "\r\n";
  return bytes + "\x1A";
}

struct Form {
  const char* format;
  const char* extension;
};
const Form kForms[] = {{"ans", "ans"}, {"pcb", "pcb"},   {"utf8", "txt"},
                       {"html", "html"}, {"bin", "bin"}, {"png", "png"}};

struct Export {
  std::string marker;
  const char* format;
  std::vector<std::string> options;
  std::string golden;  // under tests/golden/
};

std::vector<Export> Exports() {
  std::vector<Export> exports;
  const std::pair<const char*, const char*> sections[] = {
      {"=Colours=", "colours"}, {"=Glyphs=", "glyphs"}, {"=Wide=", "wide"}};
  for (const auto& [marker, name] : sections) {
    for (const Form& form : kForms) {
      exports.push_back({marker, form.format, {}, "export/"s + name + "." + form.extension});
    }
  }
  // The pager's first page, and as a monitor's 4:3 picture.
  exports.push_back({"=Colours=", "ans", {"--page"}, "export/colours.page.ans"});
  exports.push_back({"=Glyphs=", "png", {"--page", "--crt"}, "export/glyphs.page.crt.png"});
  return exports;
}

TEST(ExportGolden, EveryFormOfEverySectionIsWhatWasReviewed) {
  testing::TempDirectory dir;
  const std::string magazine = (dir.Path() / "golden.dat").string();
  testing::WriteFile(magazine, Magazine());
  for (const Export& e : Exports()) {
    std::vector<std::string> argv = {KELMAR_MAGTOOL, "export", magazine, e.marker, "--to", e.format};
    argv.insert(argv.end(), e.options.begin(), e.options.end());
    const testing::ProcessResult result = testing::RunProcess(argv);
    EXPECT_EQ(result.status, 0) << e.golden;
    EXPECT_TRUE(testing::MatchesGoldenFile(e.golden, result.output));
  }
}

}  // namespace
}  // namespace kelmar
