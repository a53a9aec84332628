#pragma once
// Reading UTF-8 one character at a time.
#include <optional>
#include <string_view>

namespace kelmar {

// Takes the UTF-8 sequence at the front of text and returns its code point.
// A malformed sequence (a stray continuation byte, a cut-off or overlong
// sequence, a surrogate, a value past U+10FFFF) gives nothing and leaves
// text as it was.
std::optional<char32_t> TakeUtf8(std::string_view& text);

}  // namespace kelmar
