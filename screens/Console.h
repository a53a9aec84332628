#pragma once
// The text console: an 80x25 screen with a cursor and current colours,
// written character by character, and the keyboard.
#include <cstdint>
#include <string_view>

#include "platform/Machine.h"

namespace kelmar {

class Console {
 public:
  // Starts in the colours of the cell under the cursor.
  explicit Console(Machine& machine);

  // Every cell blank in the current colours; cursor to (1,1).
  void ClearScreen();
  // Cursor to (column, row); a position off the screen leaves it.
  void MoveCursor(int column, int row);
  void SetForeground(int colour);
  // Background colour mod 8; the foreground stays.
  void SetBackground(int colour);
  // One character: 7 rings the bell, 8 moves left (not past column 1),
  // 13 goes to column 1, 10 goes down a row (scrolling on row 25); every
  // other byte is drawn as its glyph and the cursor moves on, wrapping
  // after column 80.
  void WriteChar(std::uint8_t character);
  void WriteText(std::string_view text);
  void WriteNewLine();
  // Waits for a key. An extended key gives 0, and the next call its scan code.
  std::uint8_t GetKey();
  void DelayMs(std::uint16_t ms) { machine_.DelayMs(ms); }

  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  Machine& GetMachine() { return machine_; }

 private:
  void ActOnBreak();
  void LineFeed();
  void Scroll();
  std::uint8_t Attribute() const { return MakeAttribute(foreground_, background_); }

  Machine& machine_;
  int foreground_;
  int background_;
  bool scan_pending_ = false;
  std::uint8_t pending_scan_ = 0;
};

}  // namespace kelmar
