#include "tests/floors/IncludeRules.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace kelmar::testing {
namespace {

// A quoted include names a header by its path from the source root
// ("platform/Dac.h"); the code of a folder may include headers of the
// folders in its row, or the single headers listed there. Device headers
// (SDL, AdPlug, ALSA, termios, terminfo, FreeType, libvterm) only where the row says so.
struct FolderRule {
  std::string_view folder;
  std::string_view may_include;
  bool may_use_devices;
};

constexpr FolderRule kRules[] = {
    // The floors: each looks only down, to the process services at the bottom.
    {"process", "process", false},
    {"platform", "platform process", false},
    {"files", "files platform process", false},
    {"palette", "palette files platform process", false},
    {"screens", "screens palette files platform process", false},
    {"shell", "shell screens palette files platform process tunes", false},
    {"app", "app shell screens palette files platform process platform/sound platform/terminal "
            "platform/window platform/door vga tunes recording",
     true},
    // Beside the floors, with no device of their own but their libraries:
    // the VGA's picture (FreeType, libpng) and the OPL player (AdPlug).
    {"vga", "vga platform", true},
    {"opl", "opl tunes", true},
    // The hosts under platform/: the emulated PC, the process services and
    // the device-free parts they show or play through, and no other host;
    // but the door, whose caller has a terminal too, shows through the
    // terminal host's encoder, input and output.
    {"platform/sound", "platform/sound platform process opl tunes", true},
    {"platform/terminal", "platform/terminal platform process vga recording", true},
    {"platform/window", "platform/window platform process vga", true},
    {"platform/web", "platform/web platform process vga opl", true},
    {"platform/headless", "platform/headless platform vga", false},
    {"platform/door", "platform/door platform/terminal platform process", true},
    // Beside the floors, with no device: the recordings of a visit, of the
    // terminal's bytes and of the VGA's picture (through giflib). A visit's
    // bytes are the terminal host's own: its encoding of frames, which is a
    // library apart from the host (kelmar_terminal_encoding) that includes
    // only platform/ and vga/ and touches no device.
    {"recording", "recording platform vga platform/terminal/FrameEncoder.h platform/terminal/PaletteSequences.h "
                  "platform/terminal/ScreenPlacement.h platform/terminal/ShownFrame.h "
                  "platform/terminal/TerminalColour.h",
     false},
    // Beside the floors: the module format and the tunes need nothing; their
    // builder plays through the OPL player.
    {"tunes", "tunes", false},
    {"tunes/builder", "tunes/builder tunes opl", false},
    // The browser edition's program, which reads the page's settings as the
    // program's command line, its touch keys, and its font table from the
    // VGA's font reader.
    {"web", "web platform platform/web process shell vga app/CommandLine.h", false},
    // The magazine tool writes the files the reader reads. It checks by the
    // reader's own rules of text (files/) and of the menu (the shell's
    // markers, contents and menu table, never its flow), draws sections as
    // the reader draws them (screens/, the headless front end) and pictures
    // them as the window does (vga/). It records scripted visits: the whole
    // reader (its flow, and the title its contents give) on the headless
    // front end, written as the recordings of recording/.
    {"magtool", "magtool screens palette files platform platform/headless process vga recording "
                "shell/MagazineFiles.h shell/MagazineContents.h shell/ArticleMenu.h shell/ContentsTitle.h "
                "shell/ProgramFlow.h",
     false},
};

constexpr std::array<std::string_view, 8> kDeviceHeaders = {
    "SDL", "adplug/", "alsa/", "termios.h", "term.h", "curses.h", "ft2build.h", "vterm.h"};

std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    if (space != 0) words.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return words;
}

const FolderRule* RuleFor(std::string_view folder) {
  for (const FolderRule& rule : kRules) {
    if (rule.folder == folder) return &rule;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> ProductFolders() {
  return {"process", "platform", "files", "palette", "screens", "shell", "app",
          "vga", "opl", "tunes", "recording", "magtool", "web"};
}

std::vector<std::string> FoldersWithARule() {
  std::vector<std::string> folders;
  for (const FolderRule& rule : kRules) folders.emplace_back(rule.folder);
  return folders;
}

std::optional<std::string> BrokenIncludeRule(std::string_view including, std::string_view header,
                                             bool angled) {
  const std::string_view folder = FolderOf(including);
  const FolderRule* rule = RuleFor(folder);
  std::ostringstream broken;
  if (rule == nullptr) {
    broken << "the folder \"" << folder << "\" has no row in the table of floors";
    return broken.str();
  }

  if (angled) {
    const bool device = std::any_of(kDeviceHeaders.begin(), kDeviceHeaders.end(),
                                    [&](std::string_view prefix) { return header.starts_with(prefix); });
    if (!device || rule->may_use_devices) return std::nullopt;
    broken << "<" << header << "> is a device header, and " << folder
           << " reaches the devices only through the platform's interfaces";
    return broken.str();
  }

  const std::string_view target = FolderOf(header);
  if (target.empty() || header.starts_with(".") || header.find("/.") != std::string_view::npos) {
    broken << "\"" << header << "\" does not name the header by its path from the source root";
    return broken.str();
  }
  const std::vector<std::string_view> allowed = Words(rule->may_include);
  if (std::find(allowed.begin(), allowed.end(), target) != allowed.end() ||
      std::find(allowed.begin(), allowed.end(), header) != allowed.end()) {
    return std::nullopt;
  }
  broken << "\"" << header << "\" goes up a floor or sideways: " << folder
         << " may include only " << rule->may_include;
  return broken.str();
}

}  // namespace kelmar::testing
