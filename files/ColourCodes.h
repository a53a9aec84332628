#pragma once
// The colour codes of magazine text, as the reader reads them: "@X"
// followed by a background character ("0"-"7") and a foreground character
// ("0"-"9", "A"-"F") sets the colours from the next character on, and the
// code itself is never shown. A colour character outside its range leaves
// that colour as it is. Everything else is text:
//   a code cut off by the end of the line: "@X" alone is dropped, and "@X"
//   and one more character is dropped (that character sets the background
//   if it is "0"-"7");
//   "@" and any other character are both shown;
//   a lone "@" as the last character is shown.
// The reader draws by these tokens and kelmar-mag checks and exports by
// them, so the tool can never disagree with the reader.
#include <cstddef>
#include <optional>
#include <string_view>

namespace kelmar {

inline constexpr char kColourCodeStart = '@';
inline constexpr char kColourCodeLetter = 'X';

constexpr std::optional<int> BackgroundDigit(char c) {
  if (c >= '0' && c <= '7') return c - '0';
  return std::nullopt;
}

constexpr std::optional<int> ForegroundDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// One token of a line: shown text, or a colour code with the colours it
// sets (either may be missing).
struct ColourToken {
  enum class Kind { kText, kCode };
  Kind kind = Kind::kText;
  std::size_t offset = 0;  // where its bytes start in the line
  std::string_view bytes;  // what it takes of the line; for text, what is shown
  std::optional<int> background;
  std::optional<int> foreground;
};

// The token at the front of a non-empty rest of a line; offset is where
// that rest starts in the whole line. Text runs up to the next "@".
constexpr ColourToken NextColourToken(std::string_view rest, std::size_t offset = 0) {
  ColourToken token;
  token.offset = offset;
  if (rest[0] != kColourCodeStart) {
    token.bytes = rest.substr(0, rest.find(kColourCodeStart));
    return token;
  }
  if (rest.size() < 2 || rest[1] != kColourCodeLetter) {
    token.bytes = rest.substr(0, 2);  // "@" and the next character, or a lone "@" at the end
    return token;
  }
  token.kind = ColourToken::Kind::kCode;
  token.bytes = rest.substr(0, 4);
  if (rest.size() > 2) token.background = BackgroundDigit(rest[2]);
  if (rest.size() > 3) token.foreground = ForegroundDigit(rest[3]);
  return token;
}

// Calls visit(token) for every token of the line, in order.
template <typename Visit>
constexpr void ForEachColourToken(std::string_view line, Visit&& visit) {
  std::size_t offset = 0;
  while (offset < line.size()) {
    const ColourToken token = NextColourToken(line.substr(offset), offset);
    visit(token);
    offset += token.bytes.size();
  }
}

}  // namespace kelmar
