// SDL's key and text events as BIOS keystrokes.
#include <gtest/gtest.h>

#include "platform/window/WindowKeys.h"

namespace kelmar {
namespace {

using Kind = WindowKey::Kind;

WindowKey K(std::uint8_t character, std::uint8_t scan) { return {Kind::kKey, {character, scan}}; }
WindowKey Of(Kind kind) { return {kind, {}}; }

TEST(WindowKeys, KeyPressesByTheBiosTables) {
  const struct {
    SDL_Keycode key;
    Uint16 modifiers;
    WindowKey want;
  } cases[] = {
      {SDLK_UP, 0, K(0, 0x48)},
      {SDLK_UP, KMOD_LCTRL, K(0, 0x8D)},
      {SDLK_PAGEDOWN, 0, K(0, 0x51)},
      {SDLK_F1, KMOD_LSHIFT, K(0, 0x54)},
      {SDLK_F12, KMOD_LALT, K(0, 0x8C)},
      // The keypad: cursor keys without Num Lock, digits (as text) with it.
      {SDLK_KP_8, 0, K(0, 0x48)},
      {SDLK_KP_3, 0, K(0, 0x51)},
      {SDLK_KP_8, KMOD_NUM, Of(Kind::kText)},
      {SDLK_RETURN, 0, K(13, 0x1C)},
      {SDLK_KP_ENTER, 0, K(13, 0x1C)},
      {SDLK_RETURN, KMOD_LCTRL, K(10, 0x1C)},
      {SDLK_ESCAPE, 0, K(27, 0x01)},
      {SDLK_BACKSPACE, 0, K(8, 0x0E)},
      {SDLK_TAB, 0, K(9, 0x0F)},
      {SDLK_TAB, KMOD_LSHIFT, K(0, 0x0F)},
      // Letters come as text, unless Ctrl or the left Alt makes them a key.
      {SDLK_a, 0, Of(Kind::kText)},
      {SDLK_a, KMOD_LSHIFT | KMOD_CAPS, Of(Kind::kText)},
      {SDLK_a, KMOD_LCTRL, K(1, 0x1E)},
      {SDLK_c, KMOD_RCTRL, K(3, 0x2E)},  // Ctrl-C is a key, not a break
      {SDLK_x, KMOD_LALT, K(0, 0x2D)},
      {SDLK_x, KMOD_RALT, Of(Kind::kText)},  // AltGr types what the layout says
      {SDLK_1, KMOD_LALT, K(0, 0x78)},
      {SDLK_1, KMOD_LCTRL, Of(Kind::kIgnored)},  // the BIOS has nothing for it
      {SDLK_PAUSE, KMOD_LCTRL, Of(Kind::kBreak)},
      {SDLK_PAUSE, 0, Of(Kind::kIgnored)},
      {SDLK_RETURN, KMOD_LALT, Of(Kind::kToggleFullScreen)},
      {SDLK_KP_ENTER, KMOD_RALT, Of(Kind::kToggleFullScreen)},
      {SDLK_F5, KMOD_LCTRL, Of(Kind::kScreenshot)},
      {SDLK_F5, KMOD_RCTRL, Of(Kind::kScreenshot)},
  };
  for (const auto& c : cases) {
    const WindowKey got = MapKeyDown(c.key, c.modifiers);
    EXPECT_EQ(got, c.want) << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers << ": kind "
                           << static_cast<int>(got.kind) << " key " << int{got.key.character} << "/"
                           << int{got.key.scan};
  }
}

TEST(WindowKeys, TextAsAsciiWithScanCodesOrCodePage437) {
  const struct {
    const char* utf8;
    std::vector<KeyStroke> want;
  } cases[] = {
      {"q", {{'q', 0x10}}},
      {"Q", {{'Q', 0x10}}},
      {" ", {{' ', 0x39}}},
      {"\xC3\xA9", {{0x82, 0}}},                    // é
      {"\xC3\x9F", {{0xE1, 0}}},                    // ß
      {"a\xC3\xA9!", {{'a', 0x1E}, {0x82, 0}, {'!', 0x02}}},
      {"\xE2\x82\xAC", {}},                         // the euro sign: not in code page 437
      {"\xFF", {}},                                 // not UTF-8
      {"\xC3", {}},                                 // cut short
      {"\xC0\xAF", {}},                             // an overlong "/": not UTF-8
      {"\xE0\x80\xAFq", {{'q', 0x10}}},             // the same in three bytes
  };
  for (const auto& c : cases) EXPECT_EQ(MapTextInput(c.utf8), c.want) << c.utf8;
}

}  // namespace
}  // namespace kelmar
