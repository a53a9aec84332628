#pragma once
// The readable source of a tune, parsed into the bytes of an HSC module.
// The format is described in tunes/README.md.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tunes/HscModule.h"

namespace kelmar::hsc {

struct Song {
  std::string title;
  std::array<std::uint8_t, kHscOrderOffset> instruments{};
  std::vector<std::uint8_t> order;  // pattern numbers, before the end entry
  std::vector<std::array<std::uint8_t, kHscPatternSize>> patterns;
  int trailing_zeros = 0;  // zero bytes stored after the module
};

// A fault in the source, with the number of the line it is on.
class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

Song ParseSource(std::string_view text);

// The module's bytes (without the trailing zeros): instruments, the order
// list ended by FFh and padded with FFh, the patterns.
std::vector<std::uint8_t> ModuleBytes(const Song& song);

}  // namespace kelmar::hsc
