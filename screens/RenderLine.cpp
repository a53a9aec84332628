/*
 * Turns the tokens of one line into console calls, in their order: text goes out byte by byte and
 * a colour code changes only the colours it names.
 */
#include "screens/RenderLine.h"

#include "files/ColourCodes.h"

namespace kelmar {

void RenderLine(Console& console, std::string_view line) {
  ForEachColourToken(line, [&](const ColourToken& token) {
    if (token.kind == ColourToken::Kind::kText) {
      for (const char c : token.bytes) console.WriteChar(static_cast<std::uint8_t>(c));
      return;
    }
    if (token.background) console.SetBackground(*token.background);
    if (token.foreground) console.SetForeground(*token.foreground);
  });
  // Keeps colours set in this line from reaching the next.
  console.SetForeground(7);
  console.SetBackground(0);
  console.WriteNewLine();
}

}  // namespace kelmar
