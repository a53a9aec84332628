#pragma once
// The keys of a web page as BIOS keystrokes, through the same tables as
// the terminal's and the window's (platform/BiosKeys.h).
//
// A browser reports a key press as a key value (the character it types in
// the person's layout, or a name such as "ArrowUp") and a code (the
// physical key, such as "Pause"), with the modifiers held.
#include <string_view>

#include "platform/BiosKeys.h"
#include "platform/Keyboard.h"

namespace kelmar {

struct WebKey {
  enum class Kind {
    kIgnored,           // nothing for the reader
    kKey,               // key
    kBreak,             // Ctrl+Pause: Ctrl-Break
    kToggleFullScreen,  // Alt+Enter: the page's business, never the reader's
  } kind = Kind::kIgnored;
  KeyStroke key{};
  friend bool operator==(const WebKey&, const WebKey&) = default;
};

// What a keydown event gives: its key and code, the modifiers held with it.
WebKey MapBrowserKey(std::string_view key, std::string_view code, KeyModifiers modifiers);

}  // namespace kelmar
