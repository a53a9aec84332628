#include "shell/ContentsTitle.h"

#include <variant>
#include <vector>

#include "files/MagazineText.h"
#include "shell/ArticleMenu.h"
#include "shell/MagazineContents.h"
#include "shell/MagazineFiles.h"

namespace kelmar {

std::optional<std::string> ContentsTitle(std::string_view magazine) {
  const std::vector<std::string_view> lines = MagazineLines(MagazineText(magazine));
  const std::optional<SectionPlace> place = FindSection(lines, kContentsMarker);
  if (!place) return std::nullopt;
  // The lines the reader reads of the section: one more than it needs, so
  // that a thirteenth is found too long.
  std::vector<Line> section;
  for (std::size_t i = place->first; i < place->end && section.size() <= kMenuEntries; ++i) {
    section.emplace_back(KeptOfLine(lines[i]));
  }
  const auto parsed = ParseContents(section);
  const MenuTable* table = std::get_if<MenuTable>(&parsed);
  if (!table) return std::nullopt;
  MenuState menu;
  InitMenu(menu, *table);
  const MenuEntry& first = menu.table[static_cast<std::size_t>(menu.selection - 1)];
  const std::size_t from = first.title.find_first_not_of(' ');
  if (first.marker.empty() || from == std::string::npos) return std::nullopt;
  return first.title.substr(from, first.title.find_last_not_of(' ') + 1 - from);
}

}  // namespace kelmar
