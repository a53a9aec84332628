#pragma once
// Terminal input for the tests: text as the bytes a terminal sends, and
// those bytes shown printable in failure messages.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace kelmar::testing {

inline std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline std::string Hex(const std::string& s) {
  std::string out;
  char b[8];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, c >= 0x21 && c < 0x7F ? "%c" : "<%02X>", c);
    out += b;
  }
  return out;
}

}  // namespace kelmar::testing
