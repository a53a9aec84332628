#pragma once
// The keys of the window as BIOS keystrokes, through the same tables as
// the terminal's (platform/BiosKeys.h).
//
// A key press arrives as a key event, and the character it types (if any)
// as a text event right after it, in the keyboard layout the person uses.
// Keys that type a character plainly give that character from the text
// event; everything else (extended keys, Enter, Esc, Backspace, Tab, and
// any key with Ctrl or the left Alt) is decided by the key event, and the
// text event that may follow it is dropped. The right Alt is left to the
// layout: on many it is AltGr, which types characters.
#include <SDL.h>

#include <string_view>
#include <vector>

#include "platform/Keyboard.h"

namespace kelmar {

struct WindowKey {
  enum class Kind {
    kText,              // the character comes in the text event
    kKey,               // key
    kIgnored,           // nothing, and the text of this press is dropped
    kBreak,             // Ctrl+Pause: Ctrl-Break
    kToggleFullScreen,  // Alt+Enter: never reaches the reader
    kScreenshot,        // Ctrl+F5: never reaches the reader
  } kind = Kind::kIgnored;
  KeyStroke key{};
  friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// What a key press (or its repeat) gives: key is the SDL key code of the
// layout, modifiers the SDL modifier state held with it.
WindowKey MapKeyDown(SDL_Keycode key, Uint16 modifiers);

// The keystrokes of typed text (UTF-8): printable ASCII with the scan code
// of its key, other characters as their code page 437 byte with scan code
// 0. Characters that code page 437 lacks are dropped.
std::vector<KeyStroke> MapTextInput(std::string_view utf8);

}  // namespace kelmar
