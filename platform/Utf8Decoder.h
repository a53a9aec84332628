#pragma once
// UTF-8 read one character at a time, the same way for every reader of it:
// the terminal's key bytes, the window's typed text, the magazine sources.
// Pure: no state between calls, no allocation.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kelmar {

struct Utf8Decoded {
  enum class Kind {
    kCharacter,  // a whole character, in its shortest form
    kNeedMore,   // the bytes so far begin a character that is cut short
    kMalformed,  // no character starts here; skip `length` bytes and go on
  };
  Kind kind = Kind::kMalformed;
  std::size_t length = 0;  // bytes taken: the character's, or the malformed part's; 0 for kNeedMore
  char32_t character = 0;  // for kCharacter
};

// Decodes the front of bytes. Characters are U+0000 to U+10FFFF without the
// surrogates, each in its shortest form; overlong forms, surrogates and
// values past U+10FFFF are malformed as soon as their first wrong byte is
// seen. A malformed part is the longest start that could still have become
// a character (at least one byte), so the byte that broke it is read again.
// Empty bytes need more.
Utf8Decoded DecodeUtf8(std::span<const std::uint8_t> bytes);
Utf8Decoded DecodeUtf8(std::string_view bytes);

}  // namespace kelmar
