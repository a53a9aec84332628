#pragma once
// The parameters of a control sequence ("ESC [" up to its final byte), as
// terminals send them in keys and in reports: up to four groups separated
// by ';', each of up to three numbers separated by ':' (kitty puts
// alternate keys and the event type there). Other parameter bytes are
// passed over, and a number stops growing past eight digits.
#include <array>
#include <cstdint>
#include <span>

namespace kelmar {

struct CsiParameters {
  static constexpr int kGroups = 4, kNumbers = 3;
  std::array<std::array<int, kNumbers>, kGroups> value{};
  std::array<std::array<bool, kNumbers>, kGroups> present{};
  int count = 0;  // groups given; 0 for no parameter text at all

  // A number, or fallback where it is absent.
  int Get(int group, int fallback, int number = 0) const {
    return group < count && present[group][number] ? value[group][number] : fallback;
  }
};

// text: the bytes between "ESC [" (and its leader, if any) and the
// intermediate or final byte.
CsiParameters ParseCsiParameters(std::span<const std::uint8_t> text);

}  // namespace kelmar
