// Validation of modules before AdPlug sees them: one fault per case, on a
// small module that is valid until the case changes it.
#include "tunes/HscModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kelmar {
namespace {

// Two patterns, order 0 1 0 and the end.
std::vector<std::uint8_t> SmallModule() {
  std::vector<std::uint8_t> module(HscModuleSize(2), 0);
  std::uint8_t* order = module.data() + kHscOrderOffset;
  // The zero fill alone would make each entry a valid reference to pattern 0, so the list is
  // filled with end marks before its three positions are set.
  for (std::size_t i = 0; i < kHscOrderSize; ++i) order[i] = kHscOrderEnd;
  order[0] = 0;
  order[1] = 1;
  order[2] = 0;
  return module;
}

// Gives a reference into the vector, so a case must not keep it across a change of size. Positions
// count from 0 and are not checked.
std::uint8_t& Order(std::vector<std::uint8_t>& module, int position) {
  return module[kHscOrderOffset + position];
}

// Patterns follow one another, each stored row by row with two bytes per channel. With nine
// channels, pattern 1, row 5, channel 3, byte 1 lies 2 * (5 * 9 + 3) + 1 = 97 bytes into its
// pattern.
std::uint8_t& Cell(std::vector<std::uint8_t>& module, int pattern, int row, int channel, int byte) {
  return module[kHscPatternOffset + kHscPatternSize * pattern + 2 * (row * kHscChannels + channel) +
                byte];
}

TEST(HscModule, ValidationFindsEachFault) {
  using Change = std::function<void(std::vector<std::uint8_t>&)>;
  struct Case {
    const char* name;
    Change change;
    HscFault fault;
  };
  // Several cases come in pairs around a limit. With three positions in the list, a jump of D2h
  // passes and D3h is refused; a go-to may name a pattern entry, but not position 3, which holds
  // the end mark.
  const Case cases[] = {
      {"valid as built", [](auto&) {}, HscFault::kNone},
      {"go-to to a pattern entry", [](auto& m) { Order(m, 2) = kHscGoTo | 1; }, HscFault::kNone},
      {"50 positions without an end", [](auto& m) { for (int p = 0; p < 51; ++p) Order(m, p) = 1; },
       HscFault::kNone},
      {"any byte from B2h ends the list", [](auto& m) { Order(m, 2) = 0xB2; }, HscFault::kNone},
      {"position jump onto the end", [](auto& m) { Cell(m, 1, 5, 3, 1) = 0xD2; }, HscFault::kNone},
      {"short by a byte", [](auto& m) { m.pop_back(); }, HscFault::kBadSize},
      {"one byte more", [](auto& m) { m.push_back(0); }, HscFault::kBadSize},
      {"no pattern at all", [](auto& m) { m.resize(kHscPatternOffset); }, HscFault::kBadSize},
      {"empty order list", [](auto& m) { Order(m, 0) = kHscOrderEnd; }, HscFault::kNoPattern},
      {"go-to at position 0", [](auto& m) { Order(m, 0) = kHscGoTo | 1; }, HscFault::kNoPattern},
      {"missing pattern", [](auto& m) { Order(m, 1) = 2; }, HscFault::kPatternMissing},
      {"pattern 50 and up", [](auto& m) { Order(m, 1) = 0x7F; }, HscFault::kPatternMissing},
      {"self-jump", [](auto& m) { Order(m, 2) = kHscGoTo | 2; }, HscFault::kGoToGoTo},
      {"go-to to a go-to",
       [](auto& m) {
         // Position 0 stays a pattern, so the fault found is the chain from 1 to 2 and not a list
         // without a pattern.
         Order(m, 1) = kHscGoTo | 2;
         Order(m, 2) = kHscGoTo | 0;
       },
       HscFault::kGoToGoTo},
      {"go-to past the end", [](auto& m) { Order(m, 2) = kHscGoTo | 3; }, HscFault::kGoToPastList},
      {"position jump past the end", [](auto& m) { Cell(m, 0, 9, 8, 1) = 0xD3; },
       HscFault::kPositionJumpPastEnd},
      {"instrument change to 128",
       [](auto& m) {
         // Byte 0 marks the cell as an instrument change, which makes byte 1 an instrument number.
         Cell(m, 1, 0, 0, 0) = kHscInstrumentChange;
         Cell(m, 1, 0, 0, 1) = 128;
       },
       HscFault::kBadInstrument},
  };
  for (const Case& c : cases) {
    // A fresh module for each case keeps the changes from adding up.
    std::vector<std::uint8_t> module = SmallModule();
    c.change(module);
    EXPECT_EQ(ValidateHscModule(module), c.fault)
        << c.name << ": got " << HscFaultName(ValidateHscModule(module));
  }
}

TEST(HscModule, CountsPatternsAndPositions) {
  std::vector<std::uint8_t> module = SmallModule();
  EXPECT_EQ(HscPatternCount(module), 2);
  // Counts the entries before the end mark, so pattern 0 counts twice in 0 1 0.
  EXPECT_EQ(HscOrderLength(module), 3);
  // One byte too many fits no whole number of patterns, and the count is then 0 instead of being
  // rounded down to 2.
  module.push_back(0);
  EXPECT_EQ(HscPatternCount(module), 0);
}

}  // namespace
}  // namespace kelmar
