/*
 * Turns a section's marker into a lower-case file name whose stem is unique among those already in
 * the caller's set.
 */
#include "magtool/ExportName.h"

namespace kelmar {

std::string ExportName(const std::string& marker, std::string_view extension, std::set<std::string>& used) {
  std::string base;
  for (char c : marker.substr(1, marker.size() - 2)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    base += keep ? c : '_';
  }
  std::string name = base;
  // The gallery's stem is tested first and so never enters the set.
  for (int n = 2; name == kGalleryStem || !used.insert(name).second; ++n) name = base + "-" + std::to_string(n);
  return name + "." + std::string(extension);
}

}  // namespace kelmar
