/*
 * Escapes byte by byte through a hex digit table, so 1Bh comes out as \x1B.
 */
#include "process/QuotedBytes.h"

namespace kelmar {

std::string EscapeBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    // Where char is signed, 9Bh would be negative and the shift would index before the table.
    const auto b = static_cast<unsigned char>(byte);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += byte;
    } else if (b >= 0x20 && b < 0x7F) {
      out += byte;
    } else {
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 0x0F];
    }
  }
  return out;
}

std::string QuoteBytes(std::string_view bytes) { return '"' + EscapeBytes(bytes) + '"'; }

}  // namespace kelmar
