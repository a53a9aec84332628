/*
 * Splits a magazine's bytes at the first Ctrl-Z into text and tail, then takes lines off the text
 * as views, so the caller's bytes must outlive every line.
 */
#include "magtool/MagazineLines.h"

namespace kelmar {

std::string_view MagazineText(std::string_view bytes) { return bytes.substr(0, bytes.find('\x1A')); }

std::string_view MagazineTail(std::string_view bytes) {
  auto ctrl_z = bytes.find('\x1A');
  return ctrl_z == std::string_view::npos ? std::string_view() : bytes.substr(ctrl_z);
}

MagazineLine TakeMagazineLine(std::string_view& text) {
  auto cr = text.find('\r');
  if (cr == std::string_view::npos) {
    MagazineLine line{text, LineEnd::None};
    text = {};
    return line;
  }
  // A lone LF ends nothing: "a\nb\r\n" is one line, "a\nb", with end CR LF.
  bool lf = cr + 1 < text.size() && text[cr + 1] == '\n';
  MagazineLine line{text.substr(0, cr), lf ? LineEnd::CrLf : LineEnd::Cr};
  text.remove_prefix(cr + (lf ? 2 : 1));
  return line;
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
