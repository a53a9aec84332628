#pragma once
// Turns the bytes a terminal sends for keys into BIOS keystrokes. A pure
// function over a byte buffer: it looks at the front of the buffer and says
// how many bytes make the next input and what it is.
//
// Understood: xterm's CSI and SS3 forms with modifier parameters
// ("ESC [1;5A", "ESC O P"), the VT220 tilde keys ("ESC [5~"), the Linux
// console's F1-F5 ("ESC [[A"), rxvt's shifted and controlled forms
// ("ESC [a", "ESC O a", "ESC [5^", "ESC [23$"), CSI u and xterm's
// modifyOtherKeys ("ESC [99;5u", "ESC [27;5;99~"), Alt as an Esc prefix
// ("ESC a", "ESC ESC [A"), plain bytes, and UTF-8 text, which is kept
// where code page 437 has the character.
//
// Everything else is no key and is skipped whole, so that none of its
// bytes is taken for typing: the terminal's reports (any control sequence
// with a leader such as "ESC [?") and control strings ("ESC ]", "ESC P",
// "ESC _", "ESC ^"), which are answers, never keys, however long. Replies
// the front end asked for are read before the decoder sees the bytes (see
// TerminalReplies); the decoder skips the rest.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Keyboard.h"

namespace kelmar {

struct DecodedInput {
  enum class Kind {
    kNeedMore,  // the bytes so far begin a longer sequence; nothing consumed
    kKey,       // a keystroke
    kBreak,     // Ctrl+Break (Ctrl+Pause in the CSI u forms)
    kNotKey,    // bytes that make no key (unknown or malformed, or an
                // answer); skip them
    kStringOpen,  // the start of a control string whose end has not come:
                  // skip it; the bytes after it are its own up to its end
                  // (see FindControlStringEnd)
  };
  Kind kind = Kind::kNotKey;
  std::size_t length = 0;  // bytes consumed; at least 1 unless kNeedMore
  KeyStroke key{};
};

// Longest escape sequence the decoder waits for whole; a longer key
// sequence is dropped, a longer control string is skipped to its end.
constexpr std::size_t kMaxEscapeSequence = 64;

// Decodes the input at the front of bytes. With more_may_follow false (the
// terminal has been quiet for a while), an incomplete sequence is settled
// instead of waited for: a lone Esc is the Esc key, "ESC [", "ESC O",
// "ESC ]", "ESC P", "ESC _" and "ESC ^" are Alt with the second key, a
// longer key sequence is no key, a longer control string is kStringOpen.
// kNeedMore comes only when more_may_follow is true or bytes is empty.
DecodedInput DecodeInput(std::span<const std::uint8_t> bytes, bool more_may_follow);

}  // namespace kelmar
