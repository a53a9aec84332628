/*
 * Turns bytes into cells, cursor moves and beeps, and keystrokes into a stream of bytes. The cells
 * and the cursor live in the machine's video; only the current colours and a pending scan code are
 * kept here. Text and new lines pass through WriteChar, which, like ClearScreen and GetKey, first
 * acts on a waiting Ctrl-Break.
 */
#include "screens/Console.h"

#include <algorithm>

#include "process/ProgramEnd.h"

namespace kelmar {

namespace {
constexpr std::uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13;
constexpr int kBreakStatus = 255;
}  // namespace

Console::Console(Machine& machine) : machine_(machine) {
  CursorPosition at = machine.video.Cursor();
  std::uint8_t attribute = machine.video.At(at.column, at.row).attribute;
  foreground_ = ForegroundOf(attribute);
  background_ = BackgroundOf(attribute);
}

// A pending Ctrl-Break ends the program at the next key read or screen
// write: the typed-ahead keys are thrown away and "^C" is written.
void Console::ActOnBreak() {
  if (!machine_.keyboard.BreakPending()) return;
  // Cleared before anything is written: WriteChar calls this method again and would otherwise
  // recurse without end.
  machine_.keyboard.ClearBreak();
  machine_.keyboard.Clear();
  WriteChar('^');
  WriteChar('C');
  WriteNewLine();
  machine_.Present();
  EndProgram(kBreakStatus, "^C\r\n");
}

void Console::ClearScreen() {
  ActOnBreak();
  std::fill(machine_.video.Cells().begin(), machine_.video.Cells().end(), Cell{' ', Attribute()});
  machine_.video.SetCursor({1, 1});
}

void Console::MoveCursor(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  machine_.video.SetCursor({column, row});
}

void Console::SetForeground(int colour) { foreground_ = colour & 0x0F; }

// The second step brings a negative remainder into 0-7: -1 gives -1, then 7, then 7.
void Console::SetBackground(int colour) { background_ = ((colour % 8) + 8) % 8; }

void Console::Scroll() {
  ScreenCells& cells = machine_.video.Cells();
  // The ranges overlap, but a forward copy is right because each row moves to a lower address.
  std::copy(cells.begin() + kScreenColumns, cells.end(), cells.begin());
  std::fill(cells.end() - kScreenColumns, cells.end(), Cell{' ', Attribute()});
}

void Console::LineFeed() {
  CursorPosition at = machine_.video.Cursor();
  if (at.row < kScreenRows) {
    ++at.row;
    machine_.video.SetCursor(at);
  } else {
    Scroll();
  }
}

void Console::WriteChar(std::uint8_t character) {
  ActOnBreak();
  CursorPosition at = machine_.video.Cursor();
  switch (character) {
    case kBell:
      machine_.Beep();
      return;
    case kBackspace:
      if (at.column > 1) machine_.video.SetCursor({at.column - 1, at.row});
      return;
    case kCarriageReturn:
      machine_.video.SetCursor({1, at.row});
      return;
    case kLineFeed:
      LineFeed();
      return;
    default:
      machine_.video.At(at.column, at.row) = Cell{character, Attribute()};
      if (at.column < kScreenColumns) {
        machine_.video.SetCursor({at.column + 1, at.row});
      } else {
        // The column is set first because LineFeed reads the cursor back and changes only its row,
        // or scrolls.
        machine_.video.SetCursor({1, at.row});
        LineFeed();
      }
  }
}

void Console::WriteText(std::string_view text) {
  for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void Console::WriteNewLine() {
  WriteChar(kCarriageReturn);
  WriteChar(kLineFeed);
}

std::uint8_t Console::GetKey() {
  ActOnBreak();
  // The second half of an extended key is returned without waiting or taking another key from the
  // keyboard.
  if (scan_pending_) {
    scan_pending_ = false;
    return pending_scan_;
  }
  machine_.WaitForKey();
  // Catches a Ctrl-Break that came during the wait, before a key is taken.
  ActOnBreak();
  KeyStroke key = machine_.keyboard.Pop();
  if (key.character == 0) {
    scan_pending_ = true;
    pending_scan_ = key.scan;
  }
  return key.character;
}

}  // namespace kelmar
