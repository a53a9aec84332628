#include "platform/terminal/PaletteSequences.h"

#include <charconv>

namespace kelmar {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
}

void AppendIndex(std::string& out, int index) {
  if (index >= 10) out += '1';
  out += static_cast<char>('0' + index % 10);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "rgb:h/h/h" with 1-4 hex digits a component.
std::optional<AnsweredColour> ParseRgbForm(std::string_view form) {
  constexpr std::string_view kPrefix = "rgb:";
  if (form.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  form.remove_prefix(kPrefix.size());
  AnsweredColour colour;
  int digits_seen[3] = {0, 0, 0};
  for (int component = 0; component < 3; ++component) {
    unsigned value = 0;
    int digits = 0;
    while (!form.empty() && form.front() != '/') {
      const int v = HexValue(form.front());
      if (v < 0 || ++digits > 4) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(v);
      form.remove_prefix(1);
    }
    if (digits == 0) return std::nullopt;
    colour.value[component] = static_cast<std::uint16_t>(value);
    digits_seen[component] = digits;
    if (component < 2) {
      if (form.empty()) return std::nullopt;
      form.remove_prefix(1);
    }
  }
  if (!form.empty()) return std::nullopt;
  const bool same = digits_seen[0] == digits_seen[1] && digits_seen[1] == digits_seen[2];
  colour.digits = same ? digits_seen[0] : 0;
  return colour;
}

}  // namespace

void AppendPaletteSet(std::string& out, PaletteDialect dialect, const TerminalPalette& palette,
                      std::uint16_t changed) {
  if (changed == 0) return;
  if (dialect == PaletteDialect::kLinuxConsole) {
    for (int i = 0; i < 16; ++i) {
      if (!(changed & (1u << i))) continue;
      out += "\x1b]P";
      out += kHex[i];
      AppendHex(out, palette[i].red, 2);
      AppendHex(out, palette[i].green, 2);
      AppendHex(out, palette[i].blue, 2);
    }
    return;
  }
  out += "\x1b]4";
  for (int i = 0; i < 16; ++i) {
    if (!(changed & (1u << i))) continue;
    out += ';';
    AppendIndex(out, i);
    out += ";rgb:";
    AppendHex(out, palette[i].red, 2);
    out += '/';
    AppendHex(out, palette[i].green, 2);
    out += '/';
    AppendHex(out, palette[i].blue, 2);
  }
  out += '\a';
}

std::string PaletteQueries() {
  std::string out;
  for (int i = 0; i < 16; ++i) {
    out += "\x1b]4;";
    AppendIndex(out, i);
    out += ";?\a";
  }
  return out;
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
  if (auto colour = ParseRgbForm(text)) {
    answer.colour = *colour;
  }  // else an answer in a form of its own: it counts, but cannot be repeated
  return answer;
}

void AppendAnsweredColour(std::string& out, const AnsweredColour& colour) {
  out += "rgb:";
  for (int component = 0; component < 3; ++component) {
    if (component > 0) out += '/';
    AppendHex(out, colour.value[component], colour.digits);
  }
}

}  // namespace kelmar
