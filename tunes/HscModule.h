#pragma once
// The layout of an HSC-Tracker module and the checks a module must pass
// before the player sees it. Pure functions over the bytes: no AdPlug here.
//
//   0 .. 1535     128 instruments of 12 bytes
//   1536 .. 1586  order list, 51 bytes: pattern n (0..49), go to position
//                 80h+n, or an end (B2h and up, FFh by convention)
//   1587 ..       patterns of 64 rows x 9 channels x (note, effect)
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelmar {

constexpr std::size_t kHscInstrumentCount = 128;
constexpr std::size_t kHscInstrumentSize = 12;
constexpr std::size_t kHscOrderOffset = kHscInstrumentCount * kHscInstrumentSize;  // 1536
constexpr std::size_t kHscOrderSize = 51;
constexpr std::size_t kHscPatternOffset = kHscOrderOffset + kHscOrderSize;  // 1587
constexpr int kHscRows = 64;
constexpr int kHscChannels = 9;
constexpr std::size_t kHscPatternSize = kHscRows * kHscChannels * 2;  // 1152
constexpr int kHscMaxPatterns = 50;
constexpr int kHscPlayablePositions = 50;  // the player wraps after position 49

constexpr std::uint8_t kHscOrderEnd = 0xFF;
constexpr std::uint8_t kHscFirstEndValue = 0xB2;  // the player ends on anything from here up
constexpr std::uint8_t kHscGoTo = 0x80;
constexpr std::uint8_t kHscKeyOff = 0x7F;
constexpr std::uint8_t kHscInstrumentChange = 0x80;  // note byte bit: instrument in the effect byte

constexpr std::size_t HscModuleSize(int patterns) {
  return kHscPatternOffset + kHscPatternSize * static_cast<std::size_t>(patterns);
}

enum class HscFault {
  kNone,
  kBadSize,             // not 1587 + 1152 x n bytes with n in 1..50
  kNoPattern,           // position 0 does not play a pattern
  kPatternMissing,      // an order entry names a pattern the module lacks
  kGoToPastList,        // a go-to leads past the end of the order list
  kGoToGoTo,            // a go-to leads to a go-to (itself included) or an end
  kPositionJumpPastEnd, // a Dx effect lands beyond the end of the order list
  kBadInstrument,       // an instrument change names no instrument (128 and up)
};

const char* HscFaultName(HscFault fault);

// Checks everything the player relies on: the layout, every order entry up
// to the end of the list, go-to targets, position jumps and instrument
// changes in the patterns. kNone means the module is safe to play.
HscFault ValidateHscModule(std::span<const std::uint8_t> module);

// The number of patterns the size implies (0 if the size is not a layout's).
int HscPatternCount(std::span<const std::uint8_t> module);

// The number of order positions before the first end entry (50 if none).
int HscOrderLength(std::span<const std::uint8_t> module);

}  // namespace kelmar
