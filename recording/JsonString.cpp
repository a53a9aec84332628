/*
 * Builds a quoted JSON string by decoding the text one character at a time and copying, escaping
 * or replacing each.
 */
#include "recording/JsonString.h"

#include "platform/Utf8Decoder.h"

namespace kelmar {

void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  while (!utf8.empty()) {
    const Utf8Decoded decoded = DecodeUtf8(utf8);
    if (decoded.kind != Utf8Decoded::Kind::kCharacter) {
      // An undecodable piece still advances the text, so the loop ends on any input.
      out += "\xEF\xBF\xBD";  // U+FFFD
      // A character cut short at the end is the rest of the text.
      utf8.remove_prefix(decoded.kind == Utf8Decoded::Kind::kNeedMore ? utf8.size() : decoded.length);
      continue;
    }
    const char32_t c = decoded.character;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out.append(utf8.substr(0, decoded.length));
    }
    utf8.remove_prefix(decoded.length);
  }
  out += '"';
}

std::string JsonString(std::string_view utf8) {
  std::string out;
  AppendJsonString(out, utf8);
  return out;
}

}  // namespace kelmar
