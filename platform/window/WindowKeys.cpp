#include "platform/window/WindowKeys.h"

#include <optional>

#include "platform/BiosKeys.h"
#include "platform/Cp437.h"
#include "platform/Utf8Decoder.h"

namespace kelmar {

namespace {

using Id = ExtendedKeyId;

WindowKey Key(KeyStroke key) { return {WindowKey::Kind::kKey, key}; }
WindowKey Key(std::optional<KeyStroke> key) {
  return key ? Key(*key) : WindowKey{WindowKey::Kind::kIgnored, {}};
}

std::optional<Id> ExtendedKeyOf(SDL_Keycode key, bool num_lock) {
  switch (key) {
    case SDLK_UP: return Id::kUp;
    case SDLK_DOWN: return Id::kDown;
    case SDLK_LEFT: return Id::kLeft;
    case SDLK_RIGHT: return Id::kRight;
    case SDLK_HOME: return Id::kHome;
    case SDLK_END: return Id::kEnd;
    case SDLK_PAGEUP: return Id::kPageUp;
    case SDLK_PAGEDOWN: return Id::kPageDown;
    case SDLK_INSERT: return Id::kInsert;
    case SDLK_DELETE: return Id::kDelete;
    case SDLK_F1: return Id::kF1;
    case SDLK_F2: return Id::kF2;
    case SDLK_F3: return Id::kF3;
    case SDLK_F4: return Id::kF4;
    case SDLK_F5: return Id::kF5;
    case SDLK_F6: return Id::kF6;
    case SDLK_F7: return Id::kF7;
    case SDLK_F8: return Id::kF8;
    case SDLK_F9: return Id::kF9;
    case SDLK_F10: return Id::kF10;
    case SDLK_F11: return Id::kF11;
    case SDLK_F12: return Id::kF12;
    default: break;
  }
  // Without Num Lock the keypad is a second set of cursor keys; with it,
  // its digits come as text.
  if (num_lock) return std::nullopt;
  switch (key) {
    case SDLK_KP_8: return Id::kUp;
    case SDLK_KP_2: return Id::kDown;
    case SDLK_KP_4: return Id::kLeft;
    case SDLK_KP_6: return Id::kRight;
    case SDLK_KP_7: return Id::kHome;
    case SDLK_KP_1: return Id::kEnd;
    case SDLK_KP_9: return Id::kPageUp;
    case SDLK_KP_3: return Id::kPageDown;
    case SDLK_KP_0: return Id::kInsert;
    case SDLK_KP_PERIOD: return Id::kDelete;
    default: return std::nullopt;
  }
}

// The control byte a key stands for, where the BIOS treats it as typed.
std::optional<std::uint8_t> ControlByteOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    default: return std::nullopt;
  }
}

}  // namespace

WindowKey MapKeyDown(SDL_Keycode key, Uint16 modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_LALT) != 0;

  if (key == SDLK_PAUSE) {
    return ctrl ? WindowKey{WindowKey::Kind::kBreak, {}} : WindowKey{};
  }
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0) {
    return {WindowKey::Kind::kToggleFullScreen, {}};
  }
  if (key == SDLK_F5 && ctrl && !alt && !shift) return {WindowKey::Kind::kScreenshot, {}};
  if (auto extended = ExtendedKeyOf(key, (modifiers & KMOD_NUM) != 0)) {
    return Key(ExtendedKeyStroke(*extended, {shift, alt, ctrl}));
  }
  if (auto control = ControlByteOf(key)) {
    if (alt) return Key(AltKeyStroke(*control));
    if (ctrl) return Key(CtrlKeyStroke(*control));
    if (shift && *control == 0x09) return Key(Extended(scan::kShiftTab));
    return Key(AsciiKeyStroke(*control));
  }
  // Any other key types what its text event says, unless a modifier turns
  // it into a keystroke of its own: for the keys of ASCII characters (the
  // key code is the unshifted character) the BIOS has one.
  if (!alt && !ctrl) return {WindowKey::Kind::kText, {}};
  if (key < 0x20 || key >= 0x7F) return {};
  const auto character = static_cast<std::uint8_t>(key);
  return Key(alt ? AltKeyStroke(character) : CtrlKeyStroke(character));
}

std::vector<KeyStroke> MapTextInput(std::string_view utf8) {
  std::vector<KeyStroke> keys;
  while (!utf8.empty()) {
    const Utf8Decoded decoded = DecodeUtf8(utf8);
    // A text event is whole: a character cut short at its end is dropped.
    if (decoded.kind == Utf8Decoded::Kind::kNeedMore) break;
    utf8.remove_prefix(decoded.length);
    if (decoded.kind != Utf8Decoded::Kind::kCharacter) continue;
    const char32_t code_point = decoded.character;
    if (code_point >= 0x20 && code_point < 0x7F) {
      keys.push_back(*AsciiKeyStroke(static_cast<std::uint8_t>(code_point)));
    } else if (auto byte = UnicodeToCp437(code_point); byte && *byte != 0) {
      keys.push_back({*byte, 0});
    }
  }
  return keys;
}

}  // namespace kelmar
