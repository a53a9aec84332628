#include "platform/terminal/PaletteSequences.h"

#include <charconv>

namespace kelmar {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
}

void AppendIndex(std::string& out, int index) {
  if (index >= 100) out += static_cast<char>('0' + index / 100);
  if (index >= 10) out += static_cast<char>('0' + index / 10 % 10);
  out += static_cast<char>('0' + index % 10);
}

std::string_view StringEnd(PaletteDialect dialect) { return dialect == PaletteDialect::kCterm ? "\x1b\\" : "\a"; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsRgbPrefix(std::string_view text) {
  constexpr std::string_view kPrefix = "rgb:";
  if (text.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != kPrefix[i]) return false;
  }
  return true;
}

}  // namespace

// Every set and reset goes out one colour to a sequence. xterm takes any
// number of pairs in one OSC 4 (and a bare OSC 104 for all entries), but
// alacritty 0.11 drops an OSC 4 of eight pairs or more, and st 0.9 applies
// only the first pair of an OSC 4 and ignores OSC 104 without an index:
// with several colours to a sequence their palettes end up half ours and
// half the user's. "ESC ] 4 ; n ; rgb:rr/gg/bb BEL" and "ESC ] 104 ; n BEL"
// work in all of them; two hex digits are exact for the DAC's six bits,
// and all 16 entries stay near 320 bytes.
void AppendColourSet(std::string& out, int index, std::string_view colour, PaletteDialect dialect) {
  out += "\x1b]4;";
  AppendIndex(out, index);
  out += ';';
  out += colour;
  out += StringEnd(dialect);
}

void AppendColourReset(std::string& out, int index, PaletteDialect dialect) {
  out += "\x1b]104;";
  AppendIndex(out, index);
  out += StringEnd(dialect);
}

void AppendPaletteSet(std::string& out, PaletteDialect dialect, const TerminalPalette& palette,
                      std::uint16_t changed) {
  if (dialect == PaletteDialect::kNone) return;
  for (int i = 0; i < 16; ++i) {
    if (!(changed & (1u << i))) continue;
    const Rgb888 c = palette[i];
    if (dialect == PaletteDialect::kLinuxConsole) {
      out += "\x1b]P";
      out += kHex[i];
      AppendHex(out, c.red, 2);
      AppendHex(out, c.green, 2);
      AppendHex(out, c.blue, 2);
      continue;
    }
    std::string colour = "rgb:";
    AppendHex(colour, c.red, 2);
    colour += '/';
    AppendHex(colour, c.green, 2);
    colour += '/';
    AppendHex(colour, c.blue, 2);
    AppendColourSet(out, i, colour, dialect);
  }
}

std::string PaletteQueries() {
  std::string out;
  for (int i = 0; i < 16; ++i) AppendColourSet(out, i, "?");
  return out;
}

std::optional<AnsweredColour> ParseAnsweredColour(std::string_view text) {
  if (!IsRgbPrefix(text) || text.size() > AnsweredColour::kLongestText) return std::nullopt;
  AnsweredColour colour;
  std::string_view rest = text.substr(4);
  for (int channel = 0; channel < 3; ++channel) {
    unsigned value = 0;
    int digits = 0;
    for (; !rest.empty() && rest.front() != '/'; rest.remove_prefix(1)) {
      const int v = HexValue(rest.front());
      if (v < 0 || ++digits > 4) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(v);
    }
    if (digits == 0) return std::nullopt;
    // As XParseColor: h, hh, hhh and hhhh are fractions of 0xF, 0xFF, 0xFFF
    // and 0xFFFF, scaled to 16 bits and truncated.
    const unsigned top = (1u << (4 * digits)) - 1;
    colour.value[channel] = static_cast<std::uint16_t>(value * 0xFFFFu / top);
    if (channel < 2) {
      if (rest.empty()) return std::nullopt;
      rest.remove_prefix(1);
    }
  }
  if (!rest.empty()) return std::nullopt;
  for (char c : text) colour.text[colour.length++] = c;
  return colour;
}

std::optional<PaletteAnswer> ParsePaletteAnswer(std::string_view text) {
  PaletteAnswer answer;
  if (const std::size_t semicolon = text.find(';'); semicolon != std::string_view::npos) {
    const std::string_view number = text.substr(0, semicolon);
    int index = -1;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
    if (error != std::errc{} || end != number.data() + number.size() || index < 0 || index > 255) {
      return std::nullopt;
    }
    answer.index = index;
    text.remove_prefix(semicolon + 1);
  }
  if (text.empty() || text == "?") return std::nullopt;
  if (auto colour = ParseAnsweredColour(text)) {
    answer.colour = *colour;
  }  // else an answer in a form of its own: it counts, but is not repeated
  return answer;
}

}  // namespace kelmar
