#include "platform/BiosKeys.h"

#include <array>

namespace kelmar {

namespace {

struct ExtendedScans {
  std::uint8_t plain, shift, ctrl, alt;
};

// Indexed by ExtendedKeyId.
constexpr std::array<ExtendedScans, 22> kExtendedScans = {{
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E},
    {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
}};

// Scan code of the key that types each printable ASCII character (20h-7Eh)
// on a US keyboard, shifted or not.
constexpr std::array<std::uint8_t, 95> kPrintableScans = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

constexpr std::uint8_t kEscScan = 0x01, kBackspaceScan = 0x0E, kTabScan = 0x0F,
                       kEnterScan = 0x1C;

std::uint8_t LetterScan(std::uint8_t control_byte) {
  // 01h-1Ah are Ctrl+A..Ctrl+Z.
  return kPrintableScans['a' + control_byte - 1 - 0x20];
}

}  // namespace

KeyModifiers KeyModifiers::FromParameter(int parameter) {
  const int bits = parameter > 0 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

KeyStroke ExtendedKeyStroke(ExtendedKeyId key, KeyModifiers modifiers) {
  const ExtendedScans& scans = kExtendedScans[static_cast<std::size_t>(key)];
  if (modifiers.alt) return Extended(scans.alt);
  if (modifiers.ctrl) return Extended(scans.ctrl);
  if (modifiers.shift) return Extended(scans.shift);
  return Extended(scans.plain);
}

std::optional<KeyStroke> AsciiKeyStroke(std::uint8_t byte) {
  switch (byte) {
    case 0x00: return Extended(0x03);  // Ctrl+2 (Ctrl+@, Ctrl+Space)
    case 0x08: return KeyStroke{0x08, kBackspaceScan};
    case 0x09: return KeyStroke{0x09, kTabScan};
    case 0x0A: return KeyStroke{0x0A, kEnterScan};  // Ctrl+Enter
    case 0x0D: return KeyStroke{0x0D, kEnterScan};
    case 0x1B: return KeyStroke{0x1B, kEscScan};
    case 0x1C: return KeyStroke{0x1C, 0x2B};  // Ctrl+backslash
    case 0x1D: return KeyStroke{0x1D, 0x1B};  // Ctrl+]
    case 0x1E: return KeyStroke{0x1E, 0x07};  // Ctrl+6 (Ctrl+^)
    case 0x1F: return KeyStroke{0x1F, 0x0C};  // Ctrl+- (Ctrl+_)
    case 0x7F: return KeyStroke{0x08, kBackspaceScan};
    default: break;
  }
  if (byte >= 0x01 && byte <= 0x1A) return KeyStroke{byte, LetterScan(byte)};
  if (byte >= 0x20 && byte <= 0x7E) return KeyStroke{byte, kPrintableScans[byte - 0x20]};
  return std::nullopt;
}

std::optional<KeyStroke> CtrlKeyStroke(std::uint8_t character) {
  if (character >= 'a' && character <= 'z') character = static_cast<std::uint8_t>(character - 0x20);
  if (character >= '@' && character <= '_') {
    return AsciiKeyStroke(static_cast<std::uint8_t>(character & 0x1F));
  }
  switch (character) {
    case ' ': case '2': return AsciiKeyStroke(0x00);
    case '6': return AsciiKeyStroke(0x1E);
    case '-': return AsciiKeyStroke(0x1F);
    case 0x0D: return AsciiKeyStroke(0x0A);
    case 0x08: case 0x7F: return KeyStroke{0x7F, kBackspaceScan};
    case 0x09: return Extended(0x94);
    case 0x1B: return AsciiKeyStroke(0x1B);
    default: return std::nullopt;
  }
}

std::optional<KeyStroke> AltKeyStroke(std::uint8_t character) {
  if (character >= '1' && character <= '9') return Extended(static_cast<std::uint8_t>(0x78 + character - '1'));
  switch (character) {
    case '0': return Extended(0x81);
    case '-': return Extended(0x82);
    case '=': return Extended(0x83);
    case 0x08: case 0x7F: return Extended(kBackspaceScan);
    case 0x09: return Extended(0xA5);
    case 0x0D: return Extended(kEnterScan);
    case 0x1B: return Extended(kEscScan);
    case ' ': return KeyStroke{' ', 0x39};  // the BIOS passes Alt+Space as a space
    default: break;
  }
  if (character > 0x20 && character <= 0x7E) return Extended(kPrintableScans[character - 0x20]);
  return std::nullopt;
}

}  // namespace kelmar
