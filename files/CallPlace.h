#pragma once
// The source line of a call, caught by a default argument as
// std::source_location::current() catches it, for every standard library
// the reader is built with (the browser build's has no <source_location>).
#include <cstdint>

namespace kelmar {

class CallPlace {
 public:
  // As a default argument: the line of the call that left it out.
  static constexpr CallPlace current(std::uint_least32_t line = __builtin_LINE()) noexcept {
    return CallPlace(line);
  }
  constexpr std::uint_least32_t line() const noexcept { return line_; }

 private:
  constexpr explicit CallPlace(std::uint_least32_t line) noexcept : line_(line) {}
  std::uint_least32_t line_;
};

}  // namespace kelmar
