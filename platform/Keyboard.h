#pragma once
// The BIOS keyboard: a queue of keystrokes, each a character and a scan
// code, and the Ctrl-Break flag that the keyboard interrupt sets. Like the
// BIOS buffer, the queue holds at most 15 keystrokes; a key that finds it
// full is lost (the front end beeps, as the PC did).
#include <cstddef>
#include <cstdint>
#include <deque>

namespace kelmar {

// A keystroke as the BIOS stores it. Extended keys (arrows, page keys,
// function keys) carry character 0 and their scan code.
struct KeyStroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Scan codes of the extended keys the reader and the front ends know.
namespace scan {
constexpr std::uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B,
                       kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51,
                       kInsert = 0x52, kDelete = 0x53, kF1 = 0x3B, kF10 = 0x44,
                       kShiftF1 = 0x54, kCtrlF1 = 0x5E, kAltF1 = 0x68, kAltF10 = 0x71,
                       kF11 = 0x85, kF12 = 0x86;
// Shift+Tab comes as an extended key with Tab's own scan code; with Alt
// as well it is the BIOS's Alt+Tab.
constexpr std::uint8_t kShiftTab = 0x0F, kAltTab = 0xA5;
}  // namespace scan

constexpr KeyStroke Extended(std::uint8_t scan_code) { return {0, scan_code}; }
constexpr KeyStroke Plain(std::uint8_t character) { return {character, 0}; }

class Keyboard {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False if the queue was full and the key is lost.
  bool Push(KeyStroke key) {
    if (queue_.size() >= kCapacity) return false;
    queue_.push_back(key);
    return true;
  }
  bool Empty() const { return queue_.empty(); }
  bool Full() const { return queue_.size() >= kCapacity; }
  std::size_t Size() const { return queue_.size(); }
  KeyStroke Pop() {
    KeyStroke key = queue_.front();
    queue_.pop_front();
    return key;
  }
  void Clear() { queue_.clear(); }

  void RaiseBreak() { break_pending_ = true; }
  bool BreakPending() const { return break_pending_; }
  void ClearBreak() { break_pending_ = false; }

 private:
  std::deque<KeyStroke> queue_;
  bool break_pending_ = false;
};

}  // namespace kelmar
