#include "platform/Utf8Decoder.h"

namespace kelmar {

Utf8Decoded DecodeUtf8(std::span<const std::uint8_t> bytes) {
  using Kind = Utf8Decoded::Kind;
  if (bytes.empty()) return {Kind::kNeedMore, 0, 0};
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return {Kind::kCharacter, 1, lead};
  std::size_t length;
  char32_t value;
  // The range of the second byte. Narrower after E0, ED, F0 and F4: outside
  // it lie the overlong forms, the surrogates and the values past U+10FFFF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Kind::kMalformed, 1, 0};  // a continuation byte, C0, C1 (always overlong), F5-FF
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Kind::kNeedMore, 0, 0};
    const std::uint8_t next = bytes[i];
    if (next < low || next > high) return {Kind::kMalformed, i, 0};
    low = 0x80, high = 0xBF;
    value = (value << 6) | (next & 0x3F);
  }
  return {Kind::kCharacter, length, value};
}

Utf8Decoded DecodeUtf8(std::string_view bytes) {
  return DecodeUtf8(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace kelmar
