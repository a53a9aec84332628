// The floors of the product code, read from its includes: every #include of
// every source file against the table of floors (IncludeRules.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/floors/IncludeLines.h"
#include "tests/floors/IncludeRules.h"

namespace kelmar::testing {
namespace {

namespace fs = std::filesystem;

// The text has eight lines, of which 1, 3 and 8 count. The others are near misses: an include
// inside a comment, one inside a string, one through a macro, and another directive.
TEST(IncludeLines, FindsTheDirectivesThatStartALine) {
  const std::vector<IncludeLine> found = IncludeLines(
      "#include \"files/TextFile.h\"\n"
      "\n"
      "  #  include <SDL.h>   // after blanks and with a comment\n"
      "// #include \"shell/ProgramFlow.h\" in a comment\n"
      "const char* text = \"#include \\\"screens/Console.h\\\"\";\n"
      "#include FT_FREETYPE_H\n"
      "#pragma once\n"
      "#include \"palette/Fader.h\"");  // the last line, without its newline
  // Asserted, not expected, because the checks below index three elements.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].line, 1);
  EXPECT_EQ(found[0].header, "files/TextFile.h");
  EXPECT_FALSE(found[0].angled);
  EXPECT_EQ(found[1].line, 3);
  EXPECT_EQ(found[1].header, "SDL.h");
  EXPECT_TRUE(found[1].angled);
  EXPECT_EQ(found[2].line, 8);
  EXPECT_EQ(found[2].header, "palette/Fader.h");
}

// Folders are compared whole, so a row that lists platform does not open platform/sound or
// platform/window: shell may include platform/Dac.h but not platform/sound/SoundMusicPlayer.h.
// Angled headers are refused only when they belong to a device and the row does not allow devices,
// which is why unistd.h passes for files and termios.h does not.
TEST(IncludeRules, AllowOnlyTheDirectionsOfTheTable) {
  const struct {
    const char* including;
    const char* header;
    bool angled;
    bool allowed;
  } cases[] = {
      {"screens/PageFile.cpp", "palette/Fader.h", false, true},  // down
      {"screens/PageFile.cpp", "screens/Console.h", false, true},
      {"files/TextFile.cpp", "shell/ProgramFlow.h", false, false},  // up
      {"palette/Fader.cpp", "screens/Console.h", false, false},
      {"shell/ProgramFlow.h", "tunes/SongTable.h", false, true},
      {"shell/ProgramFlow.cpp", "platform/sound/SoundMusicPlayer.h", false, false},
      {"screens/Console.cpp", "platform/terminal/TerminalFrontEnd.h", false, false},
      {"platform/Machine.cpp", "platform/window/WindowFrontEnd.h", false, false},
      {"platform/terminal/KeyDecoder.cpp", "platform/window/WindowKeys.h", false, false},  // sideways
      {"opl/HscRenderer.h", "tunes/HscModule.h", false, true},
      {"tunes/HscModule.cpp", "platform/Dac.h", false, false},
      {"app/main.cpp", "platform/window/WindowFrontEnd.h", false, true},
      {"magtool/Manifest.cpp", "shell/MagazineFiles.h", false, true},
      {"magtool/Manifest.cpp", "shell/ReaderScreens.h", false, false},
      {"tunes/builder/HscSource.h", "magtool/SourceText.h", false, false},
      {"files/TextFile.cpp", "TextFile.h", false, false},  // not from the source root
      {"files/TextFile.cpp", "../shell/ProgramFlow.h", false, false},
      {"files/../shell/X.cpp", "shell/ProgramFlow.h", false, false},
      {"newfloor/Thing.cpp", "platform/Dac.h", false, false},  // a folder with no row
      {"files/TextFile.cpp", "unistd.h", true, true},
      {"files/TextFile.cpp", "termios.h", true, false},
      {"shell/ProgramFlow.cpp", "SDL.h", true, false},
      {"tunes/HscModule.cpp", "adplug/hsc.h", true, false},
      {"platform/terminal/TerminalFrontEnd.h", "termios.h", true, true},
      {"opl/HscRenderer.h", "adplug/hsc.h", true, true},
      {"platform/window/WindowFrontEnd.cpp", "vga/TextModeRenderer.h", false, true},
      {"vga/TextModeRenderer.cpp", "platform/window/WindowFrontEnd.h", false, false},  // no host below
      {"opl/HscRenderer.cpp", "platform/sound/SoundMusicPlayer.h", false, false},
      {"process/FatalSignals.cpp", "platform/Dac.h", false, false},  // the bottom looks nowhere
  };
  for (const auto& c : cases) {
    // An empty result means the include is allowed; otherwise it holds the reason, which the
    // failure message prints.
    const auto broken = BrokenIncludeRule(c.including, c.header, c.angled);
    EXPECT_EQ(!broken.has_value(), c.allowed)
        << c.including << " including " << c.header << ": " << broken.value_or("allowed");
  }
  // The failure tells the rule that was broken.
  EXPECT_EQ(BrokenIncludeRule("files/TextFile.cpp", "shell/ProgramFlow.h", false).value_or(""),
            "\"shell/ProgramFlow.h\" goes up a floor or sideways: files may include only files platform process");
}

// Decides which files the walk below reads. Code under a new suffix has to be added here to be
// held to the table.
bool IsSource(const fs::path& path) {
  return path.extension() == ".cpp" || path.extension() == ".h";
}

// Walks the product folders, looks up each include of each source in the table, and then checks
// the other way round that the rows still have code. A new folder with code needs a row, and a row
// has to go when its folder empties.
TEST(IncludeRules, HoldForEveryIncludeOfTheProductCode) {
  const fs::path root = KELMAR_SOURCE_DIR;
  // Broken includes are gathered and reported together, so one run shows them all.
  std::ostringstream broken;
  std::set<std::string> folders_with_code;
  for (const std::string& product : ProductFolders()) {
    // Stops here with the path in the message, since the directory iterator would throw on a
    // missing folder.
    ASSERT_TRUE(fs::is_directory(root / product)) << (root / product);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / product)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      // The table compares paths from the source root with forward slashes, so a file found below
      // the root as platform/sound/X.cpp must be looked up by just that name.
      const std::string file = entry.path().lexically_relative(root).generic_string();
      // Records only the folder that directly holds the file: code in platform/sound does not
      // count for the row of platform.
      folders_with_code.insert(fs::path(file).parent_path().generic_string());
      std::ifstream in(entry.path(), std::ios::binary);
      // The extra parentheses around the first argument keep this from being parsed as the
      // declaration of a function.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const IncludeLine& include : IncludeLines(text)) {
        // The body runs only when the result holds a reason; an allowed include gives an empty
        // one.
        if (const auto rule = BrokenIncludeRule(file, include.header, include.angled)) {
          broken << file << ":" << include.line << ": " << *rule << "\n";
        }
      }
    }
  }
  EXPECT_EQ(broken.str(), "") << "includes against the floors:\n" << broken.str();

  // A row whose folder holds no code any more is a rule nobody checks.
  for (const std::string& folder : FoldersWithARule()) {
    // Nested rows such as tunes/builder are found too, because the walk of tunes goes down into
    // its subfolders.
    EXPECT_TRUE(folders_with_code.contains(folder)) << "the table has a row for " << folder
                                                    << ", which holds no code";
  }
}

}  // namespace
}  // namespace kelmar::testing
