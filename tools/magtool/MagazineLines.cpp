/*
 * Cuts the bytes at the first Ctrl-Z, then splits what comes before it at each CR, taking an LF
 * right behind it along. An LF with no CR before it stays inside the line's text.
 */
#include "tools/magtool/MagazineLines.h"

namespace kelmar {

MagazineLines SplitMagazine(std::string_view bytes) {
  MagazineLines out;
  std::string_view text = bytes;
  if (auto ctrlZ = bytes.find('\x1A'); ctrlZ != std::string_view::npos) {
    text = bytes.substr(0, ctrlZ);
    out.tail = std::string(bytes.substr(ctrlZ));
  }
  while (!text.empty()) {
    auto cr = text.find('\r');
    if (cr == std::string_view::npos) {
      out.lines.push_back({std::string(text), LineEnd::None});
      break;
    }
    // The size check comes first because a CR may be the last byte of text.
    bool lf = cr + 1 < text.size() && text[cr + 1] == '\n';
    out.lines.push_back({std::string(text.substr(0, cr)), lf ? LineEnd::CrLf : LineEnd::Cr});
    text.remove_prefix(cr + (lf ? 2 : 1));
  }
  return out;
}

std::string_view LineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::CrLf:
      return "\r\n";
    case LineEnd::Cr:
      return "\r";
    case LineEnd::None:
      break;
  }
  return "";
}

}  // namespace kelmar
