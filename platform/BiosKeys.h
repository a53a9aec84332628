#pragma once
// The keystrokes the PC's BIOS stores for the keys of a US keyboard: what a
// key gives alone, with Ctrl, with Alt, and what the extended keys (arrows,
// page keys, function keys) give with each modifier. Every front end maps
// its keys through these tables.
#include <cstdint>
#include <optional>

#include "platform/Keyboard.h"

namespace kelmar {

// Modifiers held with a key. FromParameter reads them as terminals report
// them: the bits of (parameter - 1) in xterm's "CSI 1;<m>A" and in CSI u.
struct KeyModifiers {
  bool shift = false, alt = false, ctrl = false;
  static KeyModifiers FromParameter(int parameter);
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

enum class ExtendedKeyId {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

// An extended key: character 0 and the scan code for its modifiers, Alt
// before Ctrl before Shift, as the BIOS ranks them. Shift leaves the grey
// keys as they are. Function keys F1-F10: 3Bh-44h, Shift 54h-5Dh, Ctrl
// 5Eh-67h, Alt 68h-71h; F11/F12 85h/86h, Shift 87h/88h, Ctrl 89h/8Ah,
// Alt 8Bh/8Ch.
KeyStroke ExtendedKeyStroke(ExtendedKeyId key, KeyModifiers modifiers);

// An ASCII byte typed as it stands (printable characters and the control
// bytes a terminal sends for Ctrl+letter, Enter, Tab, Backspace and Esc):
// the byte as character with the scan code of the key that makes it.
// DEL (7Fh) is the Backspace key: character 8. Nothing for bytes >= 80h.
std::optional<KeyStroke> AsciiKeyStroke(std::uint8_t byte);

// The key of an ASCII character pressed with Ctrl: letters give 01h-1Ah,
// [ \ ] give 1Bh-1Dh, and so on. Nothing where the BIOS gives nothing.
std::optional<KeyStroke> CtrlKeyStroke(std::uint8_t character);

// The key of an ASCII character pressed with Alt: character 0 and the
// key's scan code (digits 78h-81h, - 82h, = 83h, letters their own code).
std::optional<KeyStroke> AltKeyStroke(std::uint8_t character);

}  // namespace kelmar
