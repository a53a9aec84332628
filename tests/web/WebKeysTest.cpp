// A web page's keydown events as BIOS keystrokes.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/web/WebKeys.h"

namespace kelmar {
namespace {

using Kind = WebKey::Kind;

WebKey K(std::uint8_t character, std::uint8_t scan) { return {Kind::kKey, {character, scan}}; }
WebKey Of(Kind kind) { return {kind, {}}; }

constexpr KeyModifiers kNone{}, kShift{true, false, false}, kAlt{false, true, false},
    kCtrl{false, false, true};

TEST(WebKeys, KeyDownEventsByTheBiosTables) {
  const struct {
    std::string_view key, code;
    KeyModifiers modifiers;
    WebKey want;
  } cases[] = {
      {"ArrowUp", "ArrowUp", kNone, K(0, 0x48)},
      {"ArrowUp", "ArrowUp", kCtrl, K(0, 0x8D)},
      {"ArrowDown", "Numpad2", kNone, K(0, 0x50)},  // the keypad without Num Lock
      {"PageDown", "PageDown", kNone, K(0, 0x51)},
      {"Home", "Home", kNone, K(0, 0x47)},
      {"End", "End", kNone, K(0, 0x4F)},
      {"F1", "F1", kShift, K(0, 0x54)},
      {"F12", "F12", kAlt, K(0, 0x8C)},
      {"Enter", "Enter", kNone, K(13, 0x1C)},
      {"Enter", "NumpadEnter", kCtrl, K(10, 0x1C)},
      {"Escape", "Escape", kNone, K(27, 0x01)},
      {"Backspace", "Backspace", kNone, K(8, 0x0E)},
      {"Tab", "Tab", kShift, K(0, 0x0F)},
      // Characters as the layout types them, with the scan code of their key.
      {"q", "KeyQ", kNone, K('q', 0x10)},
      {"Q", "KeyQ", kShift, K('Q', 0x10)},
      {" ", "Space", kNone, K(' ', 0x39)},
      {"8", "Numpad8", kNone, K('8', 0x09)},
      {"c", "KeyC", kCtrl, K(3, 0x2E)},  // Ctrl-C is a key, not a break
      {"x", "KeyX", kAlt, K(0, 0x2D)},
      {"1", "Digit1", kCtrl, Of(Kind::kIgnored)},  // the BIOS has nothing for it
      // Beyond ASCII: the code page 437 byte, or nothing.
      {"\xC3\xA9", "Digit2", kNone, K(0x82, 0)},   // é
      {"\xC3\xA9", "Digit2", kCtrl, Of(Kind::kIgnored)},  // no Ctrl or Alt form: never the byte alone
      {"\xC3\xA9", "Digit2", kAlt, Of(Kind::kIgnored)},
      {"\xE2\x82\xAC", "KeyE", kNone, Of(Kind::kIgnored)},  // € is not in code page 437
      {"\xC3", "KeyE", kNone, Of(Kind::kIgnored)},  // a broken sequence
      // Names of keys the reader has no use for.
      {"Shift", "ShiftLeft", kShift, Of(Kind::kIgnored)},
      {"Unidentified", "", kNone, Of(Kind::kIgnored)},
      {"", "", kNone, Of(Kind::kIgnored)},
      // Ctrl+Pause is Ctrl-Break, whatever the browser names it; the page
      // keeps Alt+Enter for full screen.
      {"Cancel", "Pause", kCtrl, Of(Kind::kBreak)},
      {"Pause", "Pause", kCtrl, Of(Kind::kBreak)},
      {"Pause", "Pause", kNone, Of(Kind::kIgnored)},
      {"Enter", "Enter", kAlt, Of(Kind::kToggleFullScreen)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapBrowserKey(c.key, c.code, c.modifiers), c.want) << "key \"" << c.key << "\" code " << c.code;
  }
}

}  // namespace
}  // namespace kelmar
