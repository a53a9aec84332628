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
    // The floors: each looks only down.
    {"platform", "platform", false},
    {"files", "files platform", false},
    {"palette", "palette files platform", false},
    {"screens", "screens palette files platform", false},
    {"shell", "shell screens palette files platform tunes", false},
    {"app", "app shell screens palette files platform platform/sound platform/terminal "
            "platform/window tunes",
     true},
    // The devices under platform/: the platform's core and no other device.
    {"platform/sound", "platform/sound platform tunes", true},
    {"platform/terminal", "platform/terminal platform", true},
    {"platform/window", "platform/window platform vga", true},
    // The web page draws with the window's text-mode picture and its font,
    // and plays the sound's renderer over AdPlug compiled for the page.
    {"platform/web", "platform/web platform vga platform/window/CursorBlink.h "
                     "platform/window/TextModeRenderer.h platform/window/TextScreen.h "
                     "platform/window/VgaFont.h platform/sound/HscRenderer.h",
     true},
    // Beside the floors: the module format and the tunes need nothing, nor
    // does the VGA's picture.
    {"tunes", "tunes", false},
    {"vga", "vga", false},
    // The tune builder; hsc-render plays through the player's render step.
    {"tools/hsc", "tools/hsc tunes platform/sound", false},
    // The browser edition's program, and its font table from the window's font reader.
    {"web", "platform platform/web shell platform/window/VgaFontFile.h", false},
    // The magazine tool writes the files the reader reads.
    // It checks by the reader's own rules, draws sections as the reader
    // draws them, and pictures them as the window does.
    {"tools/magtool", "tools/magtool platform files/Line.h shell/MagazineFiles.h shell/MagazineContents.h "
                      "shell/ArticleMenu.h screens platform/window/TextModeRenderer.h platform/window/VgaFontFile.h "
                      "platform/window/PngImage.h",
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
  return {"platform", "files", "palette", "screens", "shell", "app", "tunes", "vga", "tools", "web"};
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
