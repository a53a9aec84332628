#pragma once
// The SAUCE record that ANSI editors and archives append to art files: 128
// bytes after a Ctrl-Z, "SAUCE00" first, naming the piece, its author and
// group, its date, its size in characters, and how it wants to be shown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelmar {

struct Sauce {
  std::string title;   // up to 35 characters
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // CCYYMMDD
  std::uint8_t data_type = 1;  // 1: character art
  std::uint8_t file_type = 1;  // of character art: 1 ANSI, 4 PCBoard
  std::uint16_t width = 80;    // characters a line
  std::uint16_t lines = 0;
  std::uint8_t flags = 0;      // bit 0 iCE colours; bits 1-2 letter spacing; bits 3-4 aspect
  std::string font;            // up to 22 characters, "IBM VGA"

  bool IceColours() const { return (flags & 0x01) != 0; }
};

// Letter spacing of 9 pixels (bits 1-2: 10) and the legacy aspect ratio of
// the old screens (bits 3-4: 01).
inline constexpr std::uint8_t kNinePixelsLegacyAspect = 0x04 | 0x08;

// The record at the end of a file, and how many bytes come before it (its
// Ctrl-Z and a comment block left out); nothing without one.
std::optional<Sauce> ReadSauce(std::string_view bytes, std::size_t& content_length);

// The Ctrl-Z and the record, for a file of file_size bytes before them.
std::string WriteSauce(const Sauce& sauce, std::uint32_t file_size);

// The record in one line for a person: title, author, group, date, width,
// iCE colours, font.
std::string DescribeSauce(const Sauce& sauce);

}  // namespace kelmar
