/*
 * Builds a page of links to a magazine's exported sections and adds it to an export.
 * WriteGalleryPage is the way in: GalleryEntries settles the links, then GalleryPageHtml turns
 * them into text. The file names are worked out anew here rather than handed over, so they depend
 * on walking the section markers in the export's order. Titles turn from CP437 into UTF-8 on their
 * way into an entry, and the later steps work on UTF-8.
 */
#include "magtool/GalleryPage.h"

#include <map>
#include <optional>
#include <set>
#include <variant>

#include "files/Line.h"
#include "magtool/ExportFormats.h"
#include "magtool/ExportName.h"
#include "magtool/HtmlText.h"
#include "magtool/PageFont.h"
#include "process/QuotedBytes.h"
#include "magtool/SectionCells.h"
#include "platform/Cp437.h"
#include "platform/Utf8Decoder.h"
#include "shell/ArticleMenu.h"
#include "shell/MagazineContents.h"
#include "shell/MagazineFiles.h"

namespace kelmar {

namespace {

// The menu's entries as the reader takes them: the first lines of
// "=Contents=", one more than the entries so that a thirteenth is seen.
MenuTable ContentsOf(std::string_view magazine) {
  const auto lines = SectionLines(magazine, kContentsMarker);
  if (!lines) return BuiltInMenuTable();
  std::vector<Line> contents;
  for (std::size_t i = 0; i < lines->size() && i <= kMenuEntries; ++i) contents.emplace_back((*lines)[i]);
  const auto parsed = ParseContents(contents);
  // ParseContents gives either a table or a problem; a problem falls through to the built-in
  // table, as missing contents do.
  if (const auto* own = std::get_if<MenuTable>(&parsed)) return *own;
  return BuiltInMenuTable();
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Text of spaces alone ends here, so the search for the last non-space below always finds one.
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    char buffer[4];
    // The cast matters where char is signed: a byte such as 80h would otherwise index before the
    // table.
    out.append(buffer, AppendUtf8(buffer, kCp437ToUnicode[static_cast<unsigned char>(c)]));
  }
  return out;
}

// The characters of UTF-8 text, for the font.
void AddCharacters(std::string_view text, std::set<char32_t>& characters) {
  while (!text.empty()) {
    const Utf8Decoded decoded = DecodeUtf8(text);
    if (decoded.kind != Utf8Decoded::Kind::kCharacter) return;  // the page's own text is whole UTF-8
    characters.insert(decoded.character);
    text.remove_prefix(decoded.length);
  }
}

}  // namespace

std::vector<GalleryEntry> GalleryEntries(std::string_view magazine,
                                         const std::function<bool(const std::string&)>& has_file) {
  // The names `export --all` gives, from the same markers in the same order.
  std::map<std::string, std::string> stems;
  // Shared by all the ExportName calls, so that a name can depend on those given before it.
  std::set<std::string> used;
  for (const std::string& marker : SectionMarkers(magazine)) {
    const std::string name = ExportName(marker, FindExportFormat("html")->extension, used);
    // Drops the five characters of ".html", so "cover.html" leaves "cover", the stem that page and
    // picture share.
    stems[marker] = name.substr(0, name.size() - 5);
  }
  std::vector<GalleryEntry> entries;
  const auto add = [&](const std::string& title, const std::string& marker) {
    const auto stem = stems.find(marker);
    // A menu entry may name a section that the magazine lacks; no page was written for it, so it
    // gets no link.
    if (stem == stems.end()) return;
    const std::string picture = stem->second + ".png";
    entries.push_back({title, stem->second + ".html", has_file(picture) ? picture : ""});
  };
  add("Cover", kCoverMarker);
  for (const MenuEntry& entry : ContentsOf(magazine)) {
    // An entry with an empty marker leads to no section and is passed over.
    if (!entry.marker.empty()) add(Utf8(Trimmed(entry.title)), entry.marker);
  }
  add("Goodbye", kGoodbyeMarker);
  return entries;
}

std::string GalleryPageHtml(const std::string& name, const std::vector<GalleryEntry>& entries) {
  // Gathers what the page's font must be able to draw. Text added to the body from another source
  // has to go in here too, or its characters may be missing from the font. The set drops repeats
  // and keeps a fixed order.
  std::set<char32_t> characters;
  AddCharacters(name, characters);
  for (const GalleryEntry& entry : entries) AddCharacters(entry.title, characters);
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    HtmlEscaped(name) + "</title>\n" + PageFontNotice() + "<style>\n" +
                    PageFontFace({characters.begin(), characters.end()}) +
                    "body { background: #000; color: #aaaaaa; margin: 1em; font-family: \"" + kPageFontFamily +
                    "\", monospace; font-size: 16px; line-height: 16px; }\n"
                    "h1 { color: #ffffff; font-size: 16px; font-weight: normal; margin: 0 0 16px; }\n"
                    "ul { display: flex; flex-wrap: wrap; gap: 16px; list-style: none; margin: 0; padding: 0; }\n"
                    "li { width: 360px; }\n"
                    "a { color: #55ffff; text-decoration: none; }\n"
                    // The top of each picture, its first screen at half size.
                    ".top { display: block; width: 360px; height: 200px; overflow: hidden; margin-bottom: 8px; }\n"
                    ".top img { display: block; width: 360px; }\n"
                    "</style>\n</head>\n<body>\n<h1>" +
                    HtmlEscaped(name) + "</h1>\n<ul>\n";
  for (const GalleryEntry& entry : entries) {
    out += "<li><a href=\"" + entry.page + "\">";
    if (!entry.picture.empty()) out += "<span class=\"top\"><img src=\"" + entry.picture + "\" alt=\"\"></span>";
    out += HtmlEscaped(entry.title) + "</a></li>\n";
  }
  return out + "</ul>\n</body>\n</html>\n";
}

void WriteGalleryPage(OutputDirectory& out, const std::filesystem::path& directory,
                      const std::filesystem::path& magazine_path, std::string_view magazine) {
  const auto entries = GalleryEntries(magazine, [&](const std::string& picture) {
    // With an error code the test answers false for a picture that is missing or cannot be looked
    // up, instead of throwing and ending the export.
    std::error_code error;
    return std::filesystem::is_regular_file(directory / picture, error);
  });
  const std::string name = EscapeBytes(magazine_path.filename().string());
  out.Create(kGalleryPageName).Write(GalleryPageHtml(name, entries));
}

}  // namespace kelmar
