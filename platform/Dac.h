#pragma once
// The VGA's digital-to-analogue converter: 256 colour registers of 6-bit
// red, green and blue. In colour text mode the 16 text colours are shown
// through entries 0-5, 20, 7 and 56-63.
#include <array>
#include <cstdint>
#include <stdexcept>

namespace kelmar {

// A 6-bit DAC intensity, 0..63. Construction from a wider value is checked.
class Sixbit {
 public:
  constexpr Sixbit() = default;
  constexpr explicit Sixbit(int value) : value_(static_cast<std::uint8_t>(value)) {
    if (value < 0 || value > 63) throw std::out_of_range("DAC intensity outside 0..63");
  }
  constexpr int Value() const { return value_; }
  // 6-bit to 8-bit as a monitor sees it: round(c * 255 / 63).
  constexpr std::uint8_t To8bit() const {
    return static_cast<std::uint8_t>((value_ * 255 + 31) / 63);
  }
  friend constexpr bool operator==(Sixbit, Sixbit) = default;

 private:
  std::uint8_t value_ = 0;
};

struct Rgb666 {
  Sixbit red, green, blue;
  friend constexpr bool operator==(const Rgb666&, const Rgb666&) = default;
};

struct Rgb888 {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(const Rgb888&, const Rgb888&) = default;
};

constexpr Rgb888 To8bit(Rgb666 c) {
  return {c.red.To8bit(), c.green.To8bit(), c.blue.To8bit()};
}

// DAC entry through which text colour i (0..15) is shown.
constexpr std::array<std::uint8_t, 16> kTextColourDacEntry = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

class Dac {
 public:
  // Power-on values of colour text mode: entries 0-63 hold the EGA
  // 64-colour set, where each of the six bits r g b R G B adds 21 (low
  // bits rgb, 3-5) or 42 (high bits RGB, 0-2) to its component.
  // Entries 64-255 start black.
  Dac();

  Rgb666 Read(std::uint8_t entry) const { return entries_[entry]; }
  void Write(std::uint8_t entry, Rgb666 value) {
    entries_[entry] = value;
    ++writes_;
  }
  // The colour a text colour shows as right now.
  Rgb666 TextColour(int colour) const { return entries_[kTextColourDacEntry[colour & 15]]; }
  // Number of writes so far; lets a front end skip work when nothing changed.
  std::uint64_t Writes() const { return writes_; }

 private:
  std::array<Rgb666, 256> entries_{};
  std::uint64_t writes_ = 0;
};

// The EGA colour of a 6-bit index as the power-on DAC holds it.
Rgb666 EgaColour(int index);

}  // namespace kelmar
