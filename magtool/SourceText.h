#pragma once
// The source form of code page 437 text: UTF-8 in which every byte is written
// as the character it shows on screen (kCp437ToUnicode), lines ended by LF.
// Section sources and the quoted strings of a manifest are written this way.
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

// The byte that a source character stands for. Throws SourceError at the
// given place when code page 437 has no such character.
char ByteOfSourceCharacter(char32_t character, const std::string& file, int line, int column);

// Splits source text into lines of code page 437 bytes. A last line without
// LF counts like the others; an empty text has no lines. Throws SourceError
// naming the file, line and column (in characters) of the first sequence
// that is not UTF-8, character that code page 437 does not have, or CR.
std::vector<std::string> DecodeSourceLines(std::string_view text, const std::string& fileName);

// One line of code page 437 bytes in source form, without its LF. Byte 00h
// shows as a blank and so comes out as a space: it has no source form of its
// own, and callers keep it out of sources.
std::string EncodeSourceLine(std::string_view bytes);

// "U+20AC '€'" for a character in messages; control characters without the quote.
std::string DescribeCharacter(char32_t character);

}  // namespace kelmar
