#include "tunes/HscModule.h"

namespace kelmar {

namespace {

bool IsEnd(std::uint8_t entry) { return entry >= kHscFirstEndValue; }
bool IsGoTo(std::uint8_t entry) { return (entry & kHscGoTo) != 0 && !IsEnd(entry); }

}  // namespace

const char* HscFaultName(HscFault fault) {
  switch (fault) {
    case HscFault::kNone: return "none";
    case HscFault::kBadSize: return "bad size";
    case HscFault::kNoPattern: return "no pattern at position 0";
    case HscFault::kPatternMissing: return "order names a missing pattern";
    case HscFault::kGoToPastList: return "go-to past the order list";
    case HscFault::kGoToGoTo: return "go-to leads to a go-to or an end";
    case HscFault::kPositionJumpPastEnd: return "position jump past the order list";
    case HscFault::kBadInstrument: return "instrument change to no instrument";
  }
  return "?";
}

int HscPatternCount(std::span<const std::uint8_t> module) {
  if (module.size() < HscModuleSize(1) || module.size() > HscModuleSize(kHscMaxPatterns)) return 0;
  std::size_t body = module.size() - kHscPatternOffset;
  if (body % kHscPatternSize != 0) return 0;
  return static_cast<int>(body / kHscPatternSize);
}

int HscOrderLength(std::span<const std::uint8_t> module) {
  if (module.size() < kHscPatternOffset) return 0;
  for (int position = 0; position < kHscPlayablePositions; ++position) {
    if (IsEnd(module[kHscOrderOffset + position])) return position;
  }
  return kHscPlayablePositions;
}

HscFault ValidateHscModule(std::span<const std::uint8_t> module) {
  const int patterns = HscPatternCount(module);
  if (patterns == 0) return HscFault::kBadSize;
  const std::uint8_t* order = module.data() + kHscOrderOffset;
  const int length = HscOrderLength(module);

  // After the end the player restarts at position 0 without looking for a
  // go-to there, so position 0 must play a pattern.
  if (length == 0 || IsGoTo(order[0])) return HscFault::kNoPattern;
  for (int position = 0; position < length; ++position) {
    std::uint8_t entry = order[position];
    if (IsGoTo(entry)) {
      int target = entry & 0x7F;
      if (target >= length) return HscFault::kGoToPastList;
      // The player takes the target's entry as a pattern number unchecked.
      if (IsGoTo(order[target])) return HscFault::kGoToGoTo;
    } else if (entry >= patterns) {
      return HscFault::kPatternMissing;
    }
  }

  for (int pattern = 0; pattern < patterns; ++pattern) {
    const std::uint8_t* cells = module.data() + kHscPatternOffset + kHscPatternSize * pattern;
    for (int cell = 0; cell < kHscRows * kHscChannels; ++cell) {
      std::uint8_t note = cells[2 * cell];
      std::uint8_t effect = cells[2 * cell + 1];
      if (note & kHscInstrumentChange) {
        if (effect >= kHscInstrumentCount) return HscFault::kBadInstrument;
        continue;
      }
      // Dx: the player sets position x and then steps on by one, so the
      // next row comes from position x + 1 (the end entry itself restarts).
      if ((effect & 0xF0) == 0xD0 && (effect & 0x0F) + 1 > length) {
        return HscFault::kPositionJumpPastEnd;
      }
    }
  }
  return HscFault::kNone;
}

}  // namespace kelmar
