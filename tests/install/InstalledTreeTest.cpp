// The installed tree, as cmake --install or the Debian package leaves it:
// the files it holds and nothing else, the programs run from there, the
// manual pages render, and the installed reader reads the installed sample
// in a pseudo-terminal. The tree is ROOT/PREFIX; the build's own DESTDIR
// install unless KELMAR_INSTALL_ROOT and KELMAR_INSTALL_PREFIX say another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using testing::PtyOptions;
using testing::PtySession;
using testing::RunProcess;
using testing::TempDirectory;

std::string Setting(const char* name, const char* built_in) {
  const char* value = std::getenv(name);
  return value && *value ? value : built_in;
}

// Where the tree was installed for (the paths its pages name), and where it is.
const std::string kPrefix = Setting("KELMAR_INSTALL_PREFIX", KELMAR_INSTALL_PREFIX);
const fs::path kTree = fs::path(Setting("KELMAR_INSTALL_ROOT", KELMAR_INSTALL_ROOT)) / fs::path(kPrefix).relative_path();

// A file as installed, with or without the .gz that a package compresses it by.
fs::path Installed(const std::string& relative) {
  const fs::path plain = kTree / relative;
  return fs::exists(plain) ? plain : fs::path(plain.string() + ".gz");
}

std::string Quoted(const fs::path& path) { return '\'' + path.string() + '\''; }

// The window edition's entry on the desktop, its icon and its metadata.
constexpr bool kWindow = KELMAR_INSTALL_WINDOW;
constexpr const char* kDesktopEntry = "share/applications/org.example.kelmar.desktop";
constexpr const char* kMetainfo = "share/metainfo/org.example.kelmar.metainfo.xml";
const std::set<std::string> kDesktopFiles = {kDesktopEntry, kMetainfo,
                                             "share/icons/hicolor/scalable/apps/org.example.kelmar.svg"};

// Whether a program is on the PATH.
bool Have(const std::string& program) {
  return RunProcess({"sh", "-c", "command -v " + program + " >/dev/null"}).status == 0;
}

// The value of a key of a desktop entry, empty without one.
std::string EntryValue(const std::string& entry, const std::string& key) {
  const std::size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return entry.substr(from, entry.find('\n', from) - from);
}

TEST(InstalledTree, HoldsTheProgramsTheSampleThePagesAndTheDocumentsAndNothingElse) {
  ASSERT_TRUE(fs::is_directory(kTree)) << kTree;
  // Every file that must be there, and those that may (the README's
  // pictures; in a package, CHANGELOG.md as changelog and its own changelog). The licence is LICENSE, or the
  // copyright file that a Debian package has in its place.
  std::set<std::string> required = {
      "bin/kelmar", "bin/kelmar-mag", "share/kelmar/kelmar.dat",
      "share/man/man1/kelmar.1", "share/man/man1/kelmar-mag.1",
      "share/doc/kelmar/README.md", "share/doc/kelmar/CHANGELOG.md"};
  if (kWindow) required.insert(kDesktopFiles.begin(), kDesktopFiles.end());
  const std::set<std::string> licences = {"share/doc/kelmar/LICENSE", "share/doc/kelmar/copyright"};
  const std::set<std::string> allowed = {
      "share/doc/kelmar/changelog", "share/doc/kelmar/changelog.Debian", "share/doc/kelmar/docs/cover.png", "share/doc/kelmar/docs/menu.png",
      "share/doc/kelmar/docs/article.png", "share/doc/kelmar/docs/window.png", "share/doc/kelmar/docs/web.png",
      "share/doc/kelmar/docs/visit.gif", "share/doc/kelmar/docs/authoring.md", "share/doc/kelmar/docs/door.md"};
  std::set<std::string> found;
  std::string unexpected;
  for (const auto& entry : fs::recursive_directory_iterator(kTree)) {
    if (entry.is_directory()) continue;
    std::string name = entry.path().lexically_relative(kTree).string();
    if (name.ends_with(".gz")) name.resize(name.size() - 3);
    found.insert(name);
    if (!required.contains(name) && !licences.contains(name) && !allowed.contains(name)) {
      unexpected += ' ' + name;
    }
  }
  for (const std::string& name : required) EXPECT_TRUE(found.contains(name)) << name << " is missing";
  EXPECT_TRUE(std::ranges::any_of(licences, [&](const std::string& name) { return found.contains(name); }))
      << "no licence";
  EXPECT_EQ(unexpected, "") << "installed beside the programs and their files";
  for (const char* program : {"bin/kelmar", "bin/kelmar-mag"}) {
    EXPECT_NE(fs::status(kTree / program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
  }
}

TEST(InstalledTree, BothProgramsRunFromThere) {
  const auto version = RunProcess({(kTree / "bin/kelmar").string(), "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("kelmar " KELMAR_PROJECT_VERSION)) << version.output;
  EXPECT_TRUE(version.output.ends_with("\n")) << version.output;
  const auto help = RunProcess({(kTree / "bin/kelmar-mag").string(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("kelmar-mag pack"), std::string::npos) << help.output;
}

TEST(InstalledTree, ManualPagesRenderWithoutWarningsAndNameTheInstalledSample) {
  for (const char* page : {"share/man/man1/kelmar.1", "share/man/man1/kelmar-mag.1"}) {
    const fs::path file = Installed(page);
    const std::string text = std::string("gzip -dcf ") + Quoted(file);
    const auto source = RunProcess({"sh", "-c", text});
    ASSERT_EQ(source.status, 0) << file;
    EXPECT_EQ(source.output.find("@VERSION@"), std::string::npos) << page;
    EXPECT_EQ(source.output.find("@DATADIR@"), std::string::npos) << page;
    EXPECT_NE(source.output.find(kPrefix + "/share/kelmar"), std::string::npos) << page;
    // Every installed file a page names is there by that very name (a
    // package compresses the documents: the page says .gz then).
    for (std::size_t at = source.output.find(kPrefix + "/"); at != std::string::npos;
         at = source.output.find(kPrefix + "/", at + 1)) {
      std::string path = source.output.substr(at, source.output.find_first_of(" \t\n,;)", at) - at);
      while (path.ends_with('.')) path.pop_back();
      EXPECT_TRUE(fs::exists(kTree / fs::path(path).lexically_relative(kPrefix))) << page << " names " << path;
    }
    // Every warning of groff, for the devices man uses in UTF-8 and in ASCII.
    for (const char* device : {"utf8", "ascii"}) {
      const auto render = RunProcess({"sh", "-c", text + " | groff -ww -z -man -T" + device + " 2>&1"});
      EXPECT_EQ(render.status, 0) << page;
      EXPECT_EQ(render.output, "") << page << " on " << device;
    }
  }
}

TEST(InstalledTree, TheDesktopEntryAndTheMetadataAreValidAndOpenTheSampleInTheWindow) {
  if (!kWindow) GTEST_SKIP() << "a terminal-only build has no window to open";
  const std::string entry = testing::ReadFile(kTree / kDesktopEntry);
  EXPECT_EQ(EntryValue(entry, "Exec"), "kelmar --window " + kPrefix + "/share/kelmar/kelmar.dat");
  EXPECT_TRUE(fs::is_regular_file(kTree / "share/kelmar/kelmar.dat"));
  EXPECT_TRUE(fs::is_regular_file(kTree / "share/icons/hicolor/scalable/apps" / (EntryValue(entry, "Icon") + ".svg")))
      << "no icon " << EntryValue(entry, "Icon");
  const std::string metainfo = testing::ReadFile(kTree / kMetainfo);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + fs::path(kDesktopEntry).filename().string() +
                          "</launchable>"),
            std::string::npos);
  EXPECT_NE(metainfo.find("<release version=\"" KELMAR_PROJECT_VERSION "\""), std::string::npos);
  // The validators, where installed (desktop-file-utils, appstream).
  std::string missing;
  if (Have("desktop-file-validate")) {
    const auto valid = RunProcess({"sh", "-c", "desktop-file-validate " + Quoted(kTree / kDesktopEntry) + " 2>&1"});
    EXPECT_EQ(valid.status, 0) << valid.output;
    EXPECT_EQ(valid.output, "");
  } else {
    missing += " desktop-file-validate";
  }
  if (Have("appstreamcli")) {
    const auto valid = RunProcess({"sh", "-c", "appstreamcli validate --pedantic --no-net " + Quoted(kTree / kMetainfo) + " 2>&1"});
    EXPECT_EQ(valid.status, 0) << valid.output;
  } else {
    missing += " appstreamcli";
  }
  if (!missing.empty()) GTEST_SKIP() << "not validated, for want of" << missing;
}

TEST(InstalledTree, WhereThereIsNoMagazineTheReaderNamesTheInstalledSample) {
  TempDirectory dir;
  PtyOptions options;
  options.rows = 25;
  options.columns = 80;
  options.environment = {"COLORTERM=truecolor", "SDL_AUDIODRIVER=dummy"};
  PtySession session({(kTree / "bin/kelmar").string()}, options);
  const testing::PtyExit exit = session.WaitForExit();
  session.Drain();
  EXPECT_EQ(exit.status, 2);
  const std::string sample = kPrefix + "/share/kelmar/kelmar.dat";
  EXPECT_NE(session.Output().find("; to read the sample issue: kelmar " + sample + "\r\n"), std::string::npos)
      << session.Output();
}

TEST(InstalledTree, TheReaderReadsTheInstalledSampleInATerminal) {
  TempDirectory dir;
  fs::copy_file(kTree / "share/kelmar/kelmar.dat", "kelmar.dat");
  PtyOptions options;
  options.rows = 25;
  options.columns = 80;
  options.environment = {"COLORTERM=truecolor", "SDL_AUDIODRIVER=dummy"};
  PtySession session({(kTree / "bin/kelmar").string()}, options);
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("Issue #8 Intro"); }));
  session.Send("q");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("issue #9"); }));
  session.Send("\r");
  const testing::PtyExit exit = session.WaitForExit();
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 0);
  EXPECT_FALSE(fs::exists("$$$$$$$$.$$$"));
}

}  // namespace
}  // namespace kelmar
