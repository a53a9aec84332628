#pragma once
// The floors as a table: which folders the code of each product folder may
// include, and the check of one include against it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmar::testing {

// The product folders that the table covers, each with every folder under it.
std::vector<std::string> ProductFolders();

// The folders that have a row of their own in the table.
std::vector<std::string> FoldersWithARule();

// What is wrong when the file `including` (its path from the source root)
// includes `header`; nothing when the table allows it.
std::optional<std::string> BrokenIncludeRule(std::string_view including, std::string_view header,
                                             bool angled);

}  // namespace kelmar::testing
