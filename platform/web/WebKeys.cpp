#include "platform/web/WebKeys.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/Cp437.h"

namespace kelmar {

namespace {

using Id = ExtendedKeyId;
constexpr std::uint8_t kShiftTabScan = 0x0F;

// The browser's names of the extended keys.
constexpr std::array<std::pair<std::string_view, Id>, 22> kExtendedNames = {{
    {"ArrowUp", Id::kUp},     {"ArrowDown", Id::kDown},     {"ArrowLeft", Id::kLeft},
    {"ArrowRight", Id::kRight}, {"Home", Id::kHome},        {"End", Id::kEnd},
    {"PageUp", Id::kPageUp},  {"PageDown", Id::kPageDown},  {"Insert", Id::kInsert},
    {"Delete", Id::kDelete},  {"F1", Id::kF1},   {"F2", Id::kF2},   {"F3", Id::kF3},
    {"F4", Id::kF4},          {"F5", Id::kF5},   {"F6", Id::kF6},   {"F7", Id::kF7},
    {"F8", Id::kF8},          {"F9", Id::kF9},   {"F10", Id::kF10}, {"F11", Id::kF11},
    {"F12", Id::kF12},
}};

// The control byte a named key stands for, where the BIOS treats it as typed.
std::optional<std::uint8_t> ControlByteOf(std::string_view key) {
  if (key == "Enter") return 0x0D;
  if (key == "Escape") return 0x1B;
  if (key == "Backspace") return 0x08;
  if (key == "Tab") return 0x09;
  return std::nullopt;
}

// The one character a key value types, if it is one: UTF-8 of one code point.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x06 ? 2 : (lead >> 4) == 0x0E ? 3
                             : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || key.size() != length) return std::nullopt;
  char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(key[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return code_point;
}

WebKey Key(std::optional<KeyStroke> key) {
  return key ? WebKey{WebKey::Kind::kKey, *key} : WebKey{};
}

}  // namespace

WebKey MapBrowserKey(std::string_view key, std::string_view code, KeyModifiers modifiers) {
  // Ctrl+Pause is "Cancel" in most browsers; the code stays "Pause".
  if (code == "Pause" || key == "Pause" || key == "Cancel") {
    return modifiers.ctrl ? WebKey{WebKey::Kind::kBreak, {}} : WebKey{};
  }
  if (key == "Enter" && modifiers.alt) return {WebKey::Kind::kToggleFullScreen, {}};
  for (const auto& [name, id] : kExtendedNames) {
    if (key == name) return Key(ExtendedKeyStroke(id, modifiers));
  }
  if (auto control = ControlByteOf(key)) {
    if (modifiers.alt) return Key(AltKeyStroke(*control));
    if (modifiers.ctrl) return Key(CtrlKeyStroke(*control));
    if (modifiers.shift && *control == 0x09) return Key(Extended(kShiftTabScan));
    return Key(AsciiKeyStroke(*control));
  }
  const std::optional<char32_t> character = SingleCharacter(key);
  if (!character) return {};
  if (*character >= 0x20 && *character < 0x7F) {
    const auto ascii = static_cast<std::uint8_t>(*character);
    if (modifiers.alt) return Key(AltKeyStroke(ascii));
    if (modifiers.ctrl) return Key(CtrlKeyStroke(ascii));
    return Key(AsciiKeyStroke(ascii));
  }
  // Other characters of the layout type their code page 437 byte, if any.
  if (modifiers.alt || modifiers.ctrl) return {};
  if (auto byte = UnicodeToCp437(*character); byte && *byte != 0) return {WebKey::Kind::kKey, {*byte, 0}};
  return {};
}

}  // namespace kelmar
