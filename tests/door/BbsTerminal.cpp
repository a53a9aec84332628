/*
 * Turns code page 437 into UTF-8, passing the listed control bytes and printable ASCII through and
 * looking up the rest.
 */
#include "tests/door/BbsTerminal.h"

#include <cstdint>

#include "platform/Cp437.h"

namespace kelmar::testing {

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case 0x00: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0D: case 0x18: case 0x1A: case 0x1B:
        out += c;
        continue;
      default:
        break;
    }
    // 0x7F and unlisted controls such as 0x01 are glyphs, so they go to the table.
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
      continue;
    }
    char utf8[4];
    out.append(utf8, AppendUtf8(utf8, kCp437ToUnicode[byte]));
  }
  return out;
}

}  // namespace kelmar::testing
