#pragma once
// Code page 437, the character set of the PC's text mode, as Unicode.
#include <array>
#include <cstdint>
#include <optional>

namespace kelmar {

// The glyph each screen byte shows: 00h shows as a blank, 01h-1Fh and 7Fh
// as the pictures the VGA font draws for them (smileys, card suits, arrows,
// the house), 80h-FFh as accented letters, box drawing, blocks and symbols.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The byte whose glyph is the given character, if code page 437 has one.
// U+0020 gives 20h (not 00h, which shows the same blank).
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

// Appends the UTF-8 encoding of a character to a buffer; returns the new end.
char* AppendUtf8(char* out, char32_t character);

}  // namespace kelmar
