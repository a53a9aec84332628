#pragma once
// Where a control string the terminal sends ends: an operating system
// command ("ESC ]"), a device control string ("ESC P"), an application
// program command ("ESC _") or a privacy message ("ESC ^"). BEL or ST
// ("ESC \\") end one, CAN or SUB cancel it, and an ESC with any other byte
// breaks it off (that ESC is not the string's: it begins the next input).
// Terminals send these as answers, never as keys, and of any length.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelmar {

// Whether "ESC <second>" begins a control string.
bool BeginsControlString(std::uint8_t second);

struct ControlStringEnd {
  enum class End { kNone, kTerminated, kCancelled, kBrokenOff };
  End end = End::kNone;
  std::size_t content_end = 0;  // where the content ends (its terminator's first byte)
  std::size_t length = 0;       // bytes that are the string's: up to its end, or, where
                                // none came, all but a lone ESC at the end (it may begin ST)
};

// The end of the control string whose content starts at bytes[from]: 2
// past its opening bytes, 0 for the rest of one that began earlier.
ControlStringEnd FindControlStringEnd(std::span<const std::uint8_t> bytes, std::size_t from);

}  // namespace kelmar
