/*
 * Escapes text in one pass, so the "&" of an entity just written is not escaped again.
 */
#include "magtool/HtmlText.h"

namespace kelmar {

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

}  // namespace kelmar
