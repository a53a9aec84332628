#pragma once
// The file names that `export --all` gives the sections it writes, which
// the gallery page links to.
#include <set>
#include <string>
#include <string_view>

namespace kelmar {

// The gallery page's name, which no section's export takes: a section
// =index= is written as index-2.
inline constexpr char kGalleryPageName[] = "index.html";
inline constexpr char kGalleryStem[] = "index";

// A file name for a section's export: the marker's name in lower case,
// other characters than letters, digits, "-" and "_" as "_", a "-2", "-3"
// ... where `used` already holds the name or it is the gallery's, then
// the format's extension (ExportFormats). The name is added to `used`.
std::string ExportName(const std::string& marker, std::string_view extension, std::set<std::string>& used);

}  // namespace kelmar
