#pragma once
// The page that `export --all --to html` writes beside the sections' own
// pages: the contents as links, the cover first and the goodbye
// last, each with its picture where the directory holds one (from an
// export to png into it before), a page an archive can put up as it is.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "magtool/MagtoolFiles.h"

namespace kelmar {

// One link of the page: the title as UTF-8, the section's page, and its
// picture (empty: none).
struct GalleryEntry {
  std::string title;
  std::string page;
  std::string picture;
  friend bool operator==(const GalleryEntry&, const GalleryEntry&) = default;
};

// The cover, the menu's entries in the order of the contents (the
// magazine's own, or the built-in ones where it has none or a malformed
// one, as the reader shows them), titles without the centring spaces, and
// the goodbye; of those, the sections `export --all` writes, by the names
// it gives them. `has_file` says whether the directory holds a picture.
std::vector<GalleryEntry> GalleryEntries(std::string_view magazine,
                                         const std::function<bool(const std::string&)>& has_file);

// The page, titled with the magazine's name, in the VGA font it carries.
std::string GalleryPageHtml(const std::string& name, const std::vector<GalleryEntry>& entries);

// Adds index.html for the magazine to the files of the export into
// `directory`, so that it shows with them or not at all.
void WriteGalleryPage(OutputDirectory& out, const std::filesystem::path& directory,
                      const std::filesystem::path& magazine_path, std::string_view magazine);

}  // namespace kelmar
