/*
 * Converts between UTF-8 source text and code page 437 bytes, one character to one byte. Decoding
 * tracks line and column as it goes, so that any error names the exact character.
 */
#include "magtool/SourceText.h"

#include <cstdio>

#include "platform/Cp437.h"
#include "platform/Utf8Decoder.h"
#include "magtool/SourceError.h"

namespace kelmar {

char ByteOfSourceCharacter(char32_t character, const std::string& file, int line, int column) {
  auto byte = UnicodeToCp437(character);
  if (!byte) {
    throw SourceError(file, line, column,
                      DescribeCharacter(character) + " is not a code page 437 character");
  }
  return static_cast<char>(*byte);
}

std::vector<std::string> DecodeSourceLines(std::string_view text, const std::string& fileName) {
  std::vector<std::string> lines;
  int line = 1;
  int column = 1;
  std::string current;
  while (!text.empty()) {
    const Utf8Decoded decoded = DecodeUtf8(text);
    // A sequence cut short by the end of the file is as malformed as any.
    if (decoded.kind != Utf8Decoded::Kind::kCharacter) {
      throw SourceError(fileName, line, column, "malformed UTF-8");
    }
    text.remove_prefix(decoded.length);
    const char32_t character = decoded.character;
    if (character == U'\n') {
      lines.push_back(std::move(current));
      // A moved-from string has no specified content, so it is emptied before reuse.
      current.clear();
      ++line;
      column = 1;
      continue;
    }
    if (character == U'\r') {
      throw SourceError(fileName, line, column, "CR: section sources end their lines with LF alone");
    }
    current += ByteOfSourceCharacter(character, fileName, line, column);
    // Counted only after the character is accepted, so an error above names the character's own
    // column.
    ++column;
  }
  // A column past 1 means characters since the last LF: "a\nb" gives two lines, "a\n" just one.
  if (column > 1) lines.push_back(std::move(current));
  return lines;
}

std::string EncodeSourceLine(std::string_view bytes) {
  std::string out;
  char buffer[4];
  for (char byte : bytes) {
    // Where char is signed, bytes from 80h up would index below the table without the cast.
    char* end = AppendUtf8(buffer, kCp437ToUnicode[static_cast<unsigned char>(byte)]);
    out.append(buffer, end);
  }
  return out;
}

std::string DescribeCharacter(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  std::string out = name;
  // C0 controls, DEL and the C1 range 80h to 9Fh are named by number alone.
  if (character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0)) {
    char buffer[4];
    out += " '";
    out.append(buffer, AppendUtf8(buffer, character));
    out += "'";
  }
  return out;
}

}  // namespace kelmar
