#include "platform/terminal/KeyDecoder.h"

#include <array>
#include <optional>

#include "platform/BiosKeys.h"
#include "platform/Cp437.h"
#include "platform/Utf8Decoder.h"
#include "platform/terminal/ControlString.h"
#include "platform/terminal/CsiParameters.h"

namespace kelmar {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

using Bytes = std::span<const std::uint8_t>;
using Id = ExtendedKeyId;

// ---- Tables -------------------------------------------------------------

// "ESC [<letter>", "ESC [1;<m><letter>" and "ESC O<letter>".
struct LetterKey {
  std::uint8_t final;
  ExtendedKeyId key;
};
constexpr std::array<LetterKey, 10> kLetterKeys = {{
    {'A', Id::kUp}, {'B', Id::kDown}, {'C', Id::kRight}, {'D', Id::kLeft},
    {'H', Id::kHome}, {'F', Id::kEnd}, {'P', Id::kF1}, {'Q', Id::kF2},
    {'R', Id::kF3}, {'S', Id::kF4},
}};

// rxvt's lowercase arrows: "ESC [a" is Shift+Up, "ESC O a" Ctrl+Up.
constexpr std::array<LetterKey, 4> kRxvtArrows = {{
    {'a', Id::kUp}, {'b', Id::kDown}, {'c', Id::kRight}, {'d', Id::kLeft},
}};

// The Linux console's "ESC [[A" .. "ESC [[E".
constexpr std::array<LetterKey, 5> kLinuxFunctionKeys = {{
    {'A', Id::kF1}, {'B', Id::kF2}, {'C', Id::kF3}, {'D', Id::kF4}, {'E', Id::kF5},
}};

// "ESC [<n>~" (VT220, xterm, the Linux console, rxvt). 25-34 are F13-F20,
// which the Linux console and rxvt send for Shift+F3 .. Shift+F10 (their
// Shift+F1 and Shift+F2 are F11 and F12).
struct TildeKey {
  int number;
  ExtendedKeyId key;
  bool shifted;
};
constexpr std::array<TildeKey, 28> kTildeKeys = {{
    {1, Id::kHome, false},  {2, Id::kInsert, false}, {3, Id::kDelete, false},
    {4, Id::kEnd, false},   {5, Id::kPageUp, false}, {6, Id::kPageDown, false},
    {7, Id::kHome, false},  {8, Id::kEnd, false},    {11, Id::kF1, false},
    {12, Id::kF2, false},   {13, Id::kF3, false},    {14, Id::kF4, false},
    {15, Id::kF5, false},   {17, Id::kF6, false},    {18, Id::kF7, false},
    {19, Id::kF8, false},   {20, Id::kF9, false},    {21, Id::kF10, false},
    {23, Id::kF11, false},  {24, Id::kF12, false},   {25, Id::kF3, true},
    {26, Id::kF4, true},    {28, Id::kF5, true},     {29, Id::kF6, true},
    {31, Id::kF7, true},    {32, Id::kF8, true},     {33, Id::kF9, true},
    {34, Id::kF10, true},
}};

// Keypad keys in the application keypad mode: "ESC O<letter>".
struct KeypadChar {
  std::uint8_t final;
  std::uint8_t character;
};
constexpr std::array<KeypadChar, 18> kKeypadChars = {{
    {'M', 0x0D}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'},  {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'},  {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
}};

// Functional keys of CSI u (kitty's numbering, in the private use area).
constexpr int kCsiUPause = 57362;
constexpr int kCsiUKeypadFirst = 57399;  // KP_0
struct CsiUKeypadKey {
  int code;
  std::uint8_t character;  // 0: an extended key
  ExtendedKeyId key;
};
constexpr std::array<CsiUKeypadKey, 18> kCsiUKeypadKeys = {{
    {57409, '.', Id::kUp}, {57410, '/', Id::kUp},      {57411, '*', Id::kUp},
    {57412, '-', Id::kUp}, {57413, '+', Id::kUp},      {57414, 0x0D, Id::kUp},
    {57415, '=', Id::kUp}, {57416, ',', Id::kUp},      {57417, 0, Id::kLeft},
    {57418, 0, Id::kRight}, {57419, 0, Id::kUp},       {57420, 0, Id::kDown},
    {57421, 0, Id::kPageUp}, {57422, 0, Id::kPageDown}, {57423, 0, Id::kHome},
    {57424, 0, Id::kEnd},  {57425, 0, Id::kInsert},    {57426, 0, Id::kDelete},
}};

template <typename Table>
auto Find(const Table& table, std::uint8_t final) -> const typename Table::value_type* {
  for (const auto& entry : table) {
    if (entry.final == final) return &entry;
  }
  return nullptr;
}

// ---- Results ------------------------------------------------------------

DecodedInput NeedMore() { return {DecodedInput::Kind::kNeedMore, 0, {}}; }
DecodedInput NotKey(std::size_t length) { return {DecodedInput::Kind::kNotKey, length, {}}; }
DecodedInput Key(KeyStroke key, std::size_t length) {
  return {DecodedInput::Kind::kKey, length, key};
}
DecodedInput KeyOrNot(std::optional<KeyStroke> key, std::size_t length) {
  return key ? Key(*key, length) : NotKey(length);
}
DecodedInput Break(std::size_t length) { return {DecodedInput::Kind::kBreak, length, {}}; }

KeyModifiers WithAlt(KeyModifiers m, bool alt) {
  m.alt = m.alt || alt;
  return m;
}

// ---- UTF-8 --------------------------------------------------------------

// Text typed as Unicode: the code page 437 byte that shows it, if any.
std::optional<KeyStroke> TextKey(char32_t c) {
  if (c < 0x80) return AsciiKeyStroke(static_cast<std::uint8_t>(c));
  if (auto byte = UnicodeToCp437(c)) return Plain(*byte);
  return std::nullopt;
}

// ---- Key forms ----------------------------------------------------------

// A key given by its code: CSI u ("ESC [<code>;<m>u") and xterm's
// modifyOtherKeys ("ESC [27;<m>;<code>~").
DecodedInput CodeKey(int code, KeyModifiers m, std::size_t length) {
  if (code == kCsiUPause) return m.ctrl ? Break(length) : NotKey(length);
  if (code >= kCsiUKeypadFirst && code < kCsiUKeypadFirst + 10) {
    code = '0' + (code - kCsiUKeypadFirst);
  }
  for (const auto& k : kCsiUKeypadKeys) {
    if (k.code != code) continue;
    if (k.character == 0) return Key(ExtendedKeyStroke(k.key, m), length);
    code = k.character;
  }
  if (code <= 0 || code > 0x10FFFF) return NotKey(length);
  if (code >= 0x80) {
    if (m.alt || m.ctrl) return NotKey(length);
    return KeyOrNot(TextKey(static_cast<char32_t>(code)), length);
  }
  auto c = static_cast<std::uint8_t>(code);
  if (m.alt) return KeyOrNot(AltKeyStroke(c), length);
  if (m.ctrl) return KeyOrNot(CtrlKeyStroke(c), length);
  if (m.shift) {
    if (c == 0x09) return Key(Extended(scan::kShiftTab), length);
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 0x20);
  }
  return KeyOrNot(AsciiKeyStroke(c), length);
}

DecodedInput TildeForm(const CsiParameters& p, std::uint8_t final, bool alt, std::size_t length) {
  const int number = p.Get(0, 0);
  KeyModifiers m = WithAlt(KeyModifiers::FromParameter(p.Get(1, 1)), alt);
  if (number == 27 && final == '~' && p.count >= 3) return CodeKey(p.Get(2, 0), m, length);
  // rxvt puts the modifiers in the final byte.
  if (final == '$') m.shift = true;
  if (final == '^') m.ctrl = true;
  if (final == '@') m.ctrl = m.shift = true;
  for (const auto& k : kTildeKeys) {
    if (k.number != number) continue;
    m.shift = m.shift || k.shifted;
    return Key(ExtendedKeyStroke(k.key, m), length);
  }
  return NotKey(length);
}

// A complete "ESC [" sequence: bytes[0..length) with the given parts.
DecodedInput CsiSequence(std::uint8_t leader, Bytes parameter_text, std::uint8_t intermediate,
                         std::uint8_t final, bool alt, std::size_t length) {
  // A leader marks a terminal's report (the mouse, modes, attributes):
  // no key has one.
  if (leader != 0) return NotKey(length);
  const CsiParameters p = ParseCsiParameters(parameter_text);
  if (p.Get(1, 1, 1) == 3) return NotKey(length);  // a key release
  if (intermediate == '$' && final == 0) return TildeForm(p, '$', alt, length);
  if (intermediate != 0) return NotKey(length);
  switch (final) {
    case '~':
    case '^':
    case '@':
      return TildeForm(p, final, alt, length);
    case 'u':
      if (p.count == 0) return NotKey(length);
      return CodeKey(p.Get(0, 0), WithAlt(KeyModifiers::FromParameter(p.Get(1, 1)), alt), length);
    case 'Z':
      return Key(Extended(alt ? scan::kAltTab : scan::kShiftTab), length);
    default:
      break;
  }
  if (const LetterKey* k = Find(kLetterKeys, final)) {
    // "ESC [1;5A": the first parameter is 1 (or absent), the second the modifiers.
    if (p.Get(0, 1) != 1) return NotKey(length);
    return Key(ExtendedKeyStroke(k->key, WithAlt(KeyModifiers::FromParameter(p.Get(1, 1)), alt)), length);
  }
  if (const LetterKey* k = Find(kRxvtArrows, final)) {
    if (p.count != 0) return NotKey(length);
    return Key(ExtendedKeyStroke(k->key, WithAlt({true, false, false}, alt)), length);
  }
  return NotKey(length);
}

// A private leader: the byte after "ESC [" that marks a report ("ESC [?",
// "ESC [<" for the mouse).
bool IsLeader(std::uint8_t b) { return b >= '<' && b <= '?'; }

DecodedInput DecodeCsi(Bytes bytes, bool more, bool alt, std::size_t prefix) {
  // bytes starts with "ESC ["; prefix counts bytes before it (an Alt Esc).
  std::size_t i = 2;
  if (i < bytes.size() && bytes[i] == '[') {  // Linux console F1-F5
    if (i + 1 >= bytes.size()) return more ? NeedMore() : NotKey(prefix + 3);
    const LetterKey* k = Find(kLinuxFunctionKeys, bytes[i + 1]);
    if (!k) return NotKey(prefix + 4);
    return Key(ExtendedKeyStroke(k->key, {false, alt, false}), prefix + 4);
  }
  std::uint8_t leader = 0;
  if (i < bytes.size() && IsLeader(bytes[i])) leader = bytes[i++];
  const std::size_t parameters_start = i;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const Bytes parameter_text = bytes.subspan(parameters_start, i - parameters_start);
  // rxvt ends Shift+key with '$', an intermediate byte in other sequences;
  // without a leader nothing else we read has it.
  if (leader == 0 && i < bytes.size() && bytes[i] == '$') {
    return CsiSequence(0, parameter_text, '$', 0, alt, prefix + i + 1);
  }
  std::uint8_t intermediate = 0;
  int intermediates = 0;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) {
    intermediate = bytes[i++];
    ++intermediates;
  }
  if (i >= bytes.size()) {
    if (more && i < kMaxEscapeSequence) return NeedMore();
    if (i == 2 && !more) return KeyOrNot(AltKeyStroke('['), prefix + 2);
    return NotKey(prefix + i);
  }
  const std::uint8_t b = bytes[i];
  if (b < 0x40 || b > 0x7E) return NotKey(prefix + i);  // broken off by another byte
  if (intermediates > 1) return NotKey(prefix + i + 1);
  return CsiSequence(leader, parameter_text, intermediate, b, alt, prefix + i + 1);
}

DecodedInput DecodeSs3(Bytes bytes, bool more, bool alt, std::size_t prefix) {
  // bytes starts with "ESC O"; some terminals put a modifier digit in between.
  std::size_t i = 2;
  int modifier = 1;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) {
    modifier = (i == 2 ? 0 : modifier * 10) + (bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) {
    if (more) return NeedMore();
    if (i == 2) return KeyOrNot(AltKeyStroke('O'), prefix + 2);
    return NotKey(prefix + i);
  }
  const std::uint8_t final = bytes[i];
  const std::size_t length = prefix + i + 1;
  if (final < 0x40 || final > 0x7E) return NotKey(prefix + i);
  const KeyModifiers m = WithAlt(KeyModifiers::FromParameter(modifier), alt);
  if (const LetterKey* k = Find(kLetterKeys, final)) return Key(ExtendedKeyStroke(k->key, m), length);
  if (const LetterKey* k = Find(kRxvtArrows, final)) {
    return Key(ExtendedKeyStroke(k->key, WithAlt({false, false, true}, alt)), length);
  }
  if (const KeypadChar* k = Find(kKeypadChars, final)) {
    return KeyOrNot(alt ? AltKeyStroke(k->character) : AsciiKeyStroke(k->character), length);
  }
  return NotKey(length);
}

// ---- Control strings ----------------------------------------------------

// bytes starts with the two bytes that begin a control string: no key
// however long, skipped to its end. Its end is waited for up to
// kMaxEscapeSequence bytes, as long as a reply in one may be (replies are
// read before keys, and a key decision must not cut one short); a longer
// one comes as kStringOpen.
DecodedInput DecodeString(Bytes bytes, bool more) {
  using End = ControlStringEnd::End;
  const ControlStringEnd scan = FindControlStringEnd(bytes, 2);
  switch (scan.end) {
    case End::kTerminated:
    case End::kCancelled:
      return NotKey(scan.length);
    case End::kBrokenOff:
      // Nothing between: Alt with the key, and another Esc (a key repeated).
      if (scan.length == 2) return KeyOrNot(AltKeyStroke(bytes[1]), 2);
      return NotKey(scan.length);
    case End::kNone:
      break;
  }
  if (scan.length == 2) return more ? NeedMore() : KeyOrNot(AltKeyStroke(bytes[1]), 2);
  if (more && bytes.size() < kMaxEscapeSequence) return NeedMore();
  return {DecodedInput::Kind::kStringOpen, scan.length, {}};
}

DecodedInput DecodeEscape(Bytes bytes, bool more) {
  if (bytes.size() == 1) return more ? NeedMore() : Key(*AsciiKeyStroke(kEsc), 1);
  const std::uint8_t second = bytes[1];
  if (second == '[') return DecodeCsi(bytes, more, false, 0);
  if (second == 'O') return DecodeSs3(bytes, more, false, 0);
  if (BeginsControlString(second)) return DecodeString(bytes, more);
  if (second == kEsc) {
    // "ESC ESC [A": rxvt's Alt+Up. Two Escs alone are two Esc keys, and an
    // Esc before a report (a sequence with a leader) is a key of its own:
    // the report comes by itself.
    if (bytes.size() == 2) return more ? NeedMore() : Key(*AsciiKeyStroke(kEsc), 1);
    const Bytes rest = bytes.subspan(1);
    if (rest[1] == '[') {
      if (rest.size() > 2 && IsLeader(rest[2])) return Key(*AsciiKeyStroke(kEsc), 1);
      return DecodeCsi(rest, more, true, 1);
    }
    if (rest[1] == 'O') return DecodeSs3(rest, more, true, 1);
    return Key(*AsciiKeyStroke(kEsc), 1);
  }
  if (second < 0x80) return KeyOrNot(AltKeyStroke(second), 2);
  // Alt with a non-ASCII character: no BIOS key, but one input.
  const Utf8Decoded c = DecodeUtf8(bytes.subspan(1));
  if (c.kind == Utf8Decoded::Kind::kNeedMore) return more ? NeedMore() : NotKey(bytes.size());
  return NotKey(1 + c.length);
}

}  // namespace

DecodedInput DecodeInput(Bytes bytes, bool more_may_follow) {
  if (bytes.empty()) return NeedMore();
  const std::uint8_t first = bytes[0];
  if (first == kEsc) return DecodeEscape(bytes, more_may_follow);
  if (first < 0x80) return KeyOrNot(AsciiKeyStroke(first), 1);
  const Utf8Decoded c = DecodeUtf8(bytes);
  switch (c.kind) {
    case Utf8Decoded::Kind::kNeedMore:
      return more_may_follow ? NeedMore() : NotKey(bytes.size());
    case Utf8Decoded::Kind::kMalformed:
      return NotKey(c.length);
    case Utf8Decoded::Kind::kCharacter:
      break;
  }
  return KeyOrNot(TextKey(c.character), c.length);
}

}  // namespace kelmar
