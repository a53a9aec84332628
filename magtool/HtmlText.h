#pragma once
// Text put into the pages that export writes.
#include <string>
#include <string_view>

namespace kelmar {

// The text with "<", ">", "&" and '"' as entities, for an element or an
// attribute's value.
std::string HtmlEscaped(std::string_view text);

}  // namespace kelmar
