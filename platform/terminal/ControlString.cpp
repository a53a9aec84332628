/*
 * Finds where a control string ends by scanning for the first byte that closes, cancels or breaks
 * it off.
 */
#include "platform/terminal/ControlString.h"

namespace kelmar {

namespace {
constexpr std::uint8_t kBel = 0x07, kCan = 0x18, kSub = 0x1A, kEsc = 0x1B;
}  // namespace

bool BeginsControlString(std::uint8_t second) {
  return second == ']' || second == 'P' || second == '_' || second == '^';
}

ControlStringEnd FindControlStringEnd(std::span<const std::uint8_t> bytes, std::size_t from) {
  using End = ControlStringEnd::End;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b == kBel) return {End::kTerminated, i, i + 1};
    if (b == kCan || b == kSub) return {End::kCancelled, i, i + 1};
    if (b != kEsc) continue;
    // This ESC may be the first half of ST, so it is left out of the length and can be looked at
    // again with the byte that follows.
    if (i + 1 == bytes.size()) return {End::kNone, i, i};
    if (bytes[i + 1] == '\\') return {End::kTerminated, i, i + 2};
    return {End::kBrokenOff, i, i};
  }
  return {End::kNone, bytes.size(), bytes.size()};
}

}  // namespace kelmar
