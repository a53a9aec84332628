/*
 * Reads a visit written as words into steps for the headless front end. ParseKeyScript cuts the
 * text at blanks and tries each word first as a pause, then as a key; pauses gather until a key
 * takes them, and those left over become the tail. The first word that is neither, or that asks
 * for too long a wait, ends the reading with a KeyScriptError giving its number and column.
 */
#include "platform/headless/KeyScript.h"

#include <array>
#include <cctype>
#include <optional>

#include "platform/BiosKeys.h"

namespace kelmar {

namespace {

constexpr const char* kKnownWords =
    "keys are Enter, Esc, Up, Down, Left, Right, PgUp, PgDn, Home, End, Space or one printable character; "
    "pauses are like 2s, 1.5s or 500ms";

std::string Quoted(std::string_view word) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    // The quote and the backslash are escaped as well, so the closing quote and each \x in the
    // result cannot be mistaken for part of the word.
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      quoted += c;
    } else {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    }
  }
  return quoted + "\"";
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is defined only for unsigned char values and EOF, so a negative char has to be cast
    // first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<KeyStroke> KeyOf(std::string_view word) {
  struct Named {
    std::string_view name;
    KeyStroke key;
  };
  const std::array<Named, 11> named = {{
      {"Enter", *AsciiKeyStroke(0x0D)},
      {"Esc", *AsciiKeyStroke(0x1B)},
      {"Space", *AsciiKeyStroke(' ')},
      {"Up", ExtendedKeyStroke(ExtendedKeyId::kUp, {})},
      {"Down", ExtendedKeyStroke(ExtendedKeyId::kDown, {})},
      {"Left", ExtendedKeyStroke(ExtendedKeyId::kLeft, {})},
      {"Right", ExtendedKeyStroke(ExtendedKeyId::kRight, {})},
      {"PgUp", ExtendedKeyStroke(ExtendedKeyId::kPageUp, {})},
      {"PgDn", ExtendedKeyStroke(ExtendedKeyId::kPageDown, {})},
      {"Home", ExtendedKeyStroke(ExtendedKeyId::kHome, {})},
      {"End", ExtendedKeyStroke(ExtendedKeyId::kEnd, {})},
  }};
  // A single character stands for itself with its case kept, so "q" and "Q" differ; only the
  // longer names below are compared without regard to case.
  if (word.size() == 1) {
    const auto byte = static_cast<unsigned char>(word[0]);
    if (byte > 0x20 && byte < 0x7F) return AsciiKeyStroke(byte);
    return std::nullopt;
  }
  for (const Named& n : named) {
    if (SameLetters(word, n.name)) return n.key;
  }
  return std::nullopt;
}

// A pause word: whole seconds with up to three decimals and "s", or whole
// milliseconds and "ms". Nothing when the word is not written as one;
// `too_long` when it is, but asks for more than an hour.
std::optional<Milliseconds> PauseOf(std::string_view word, bool& too_long) {
  too_long = false;
  // "ms" also ends with "s", so it has to be tested first.
  const bool millis = word.ends_with("ms");
  if (!millis && !word.ends_with("s")) return std::nullopt;
  word.remove_suffix(millis ? 2 : 1);
  const std::size_t point = word.find('.');
  const std::string_view whole = word.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : word.substr(point + 1);
  const auto all_digits = [](std::string_view digits) {
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  // A bare "s" or "ms" leaves no digits and is no pause, which lets "s" be read as a key. A word
  // without a point has an empty fraction, which passes here.
  if (whole.empty() || !all_digits(whole) || !all_digits(fraction)) return std::nullopt;
  if (point != std::string_view::npos && (millis || fraction.empty() || fraction.size() > 3)) return std::nullopt;

  const Milliseconds unit = millis ? 1 : 1000;
  Milliseconds value = 0;
  for (const char c : whole) {
    value = value * 10 + (c - '0');
    // Tested after every digit, so a long row of digits stops here before value can overflow.
    // "3601s" is caught at its last digit, as 3601 * 1000 is over 3600000.
    if (value * unit > kKeyScriptLongestPause) {
      too_long = true;
      return std::nullopt;
    }
  }
  value *= unit;
  // The first decimal counts 100 ms, the second 10 and the third 1, which is why more than three
  // are refused above. "1.5s" gives 1000 + 5 * 100 = 1500.
  Milliseconds place = 100;
  for (const char c : fraction) {
    value += (c - '0') * place;
    place /= 10;
  }
  // The decimals can still pass the limit: "3600.5s" gets through the loop over whole digits and
  // comes to 3600500 here.
  if (value > kKeyScriptLongestPause) {
    too_long = true;
    return std::nullopt;
  }
  return value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// The base class is built before word_, so the message quotes the word before it is moved from.
KeyScriptError::KeyScriptError(std::size_t word_number, std::size_t column, std::string word,
                               const std::string& why)
    : std::runtime_error("word " + std::to_string(word_number) + " " + Quoted(word) + " (column " +
                         std::to_string(column) + "): " + why),
      word_number_(word_number),
      column_(column),
      word_(std::move(word)) {}

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  Milliseconds pause = 0;
  bool paused = false;  // a pause word since the last key
  std::size_t word_number = 0;
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size()) break;
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    ++word_number;

    // Every word before this one was read, so was ASCII: bytes count characters.
    const std::size_t column = at + 1;
    // Tells a pause that is too long from a word that is no pause at all, so that the error can
    // name the right reason.
    bool too_long = false;
    if (const std::optional<Milliseconds> wait = PauseOf(word, too_long)) {
      // The sum is tested after each word, so it cannot grow past two hours before the throw.
      pause += *wait;
      paused = true;
      if (pause > kKeyScriptLongestPause) {
        throw KeyScriptError(word_number, column, std::string(word),
                             "the pauses before a key add up to more than an hour");
      }
    } else if (too_long) {
      throw KeyScriptError(word_number, column, std::string(word), "a pause of more than an hour");
    } else if (const std::optional<KeyStroke> key = KeyOf(word)) {
      ScriptStep step;
      step.key = *key;
      // The flag, not the sum, decides: "0s Enter" types at once, while "Enter" alone waits the
      // usual second. "2s 500ms Enter" waits 2500.
      step.pause = paused ? pause : kKeyScriptPause;
      script.steps.push_back(std::move(step));
      pause = 0;
      paused = false;
    } else {
      throw KeyScriptError(word_number, column, std::string(word),
                           std::string("not a key or a pause; ") + kKnownWords);
    }
    at = end;
  }
  if (paused) script.tail = pause;
  return script;
}

}  // namespace kelmar
