/*
 * Splits the bytes of a magazine into lines and finds sections among them. MagazineLines cuts the
 * bytes at the Ctrl-Z, then calls TakeLine until nothing is left, and FindSection searches the
 * result. The lines are views into the caller's bytes, which must outlive them.
 */
#include "files/MagazineText.h"

namespace kelmar {

TextLine TakeLine(std::string_view& text) {
  const auto cr = text.find(kCarriageReturn);
  if (cr == std::string_view::npos) {
    const TextLine line{text, LineEnd::kNone};
    text = {};
    return line;
  }
  const bool lf = cr + 1 < text.size() && text[cr + 1] == kLineFeed;
  const TextLine line{text.substr(0, cr), lf ? LineEnd::kCrLf : LineEnd::kCr};
  text.remove_prefix(cr + (lf ? 2 : 1));
  return line;
}

std::string_view LineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::kCrLf:
      return "\r\n";
    case LineEnd::kCr:
      return "\r";
    case LineEnd::kNone:
      break;
  }
  return "";
}

std::vector<std::string_view> MagazineLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (std::string_view text = MagazineText(bytes); !text.empty();) lines.push_back(TakeLine(text).text);
  return lines;
}

std::optional<SectionPlace> FindSection(const std::vector<std::string_view>& lines, std::string_view marker,
                                        std::size_t from) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (KeptOfLine(lines[i]) != marker) continue;
    // For the lines "=A=", "x", "=End=" and the marker "=A=" this gives marker 0, first 1, end 2
    // and ended true.
    SectionPlace place{i, i + 1, i + 1, false};
    while (place.end < lines.size() && KeptOfLine(lines[place.end]) != kEndMarker) ++place.end;
    place.ended = place.end < lines.size();
    return place;
  }
  return std::nullopt;
}

}  // namespace kelmar
