#pragma once
// A real terminal emulator (libvterm) for tests: bytes go in, and what a
// person would see comes out as cells, colours, cursor and modes.
#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Dac.h"

namespace kelmar::testing {

struct VtermCell {
  char32_t character = 0;  // 0 for a cell never written
  bool default_foreground = true, default_background = true;
  Rgb888 foreground{}, background{};
  int foreground_index = -1, background_index = -1;  // palette index, if given as one
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  // 1-based, like the emulated screen.
  VtermCell At(int row, int column) const;
  // The characters of a row, blank for unwritten cells, as UTF-8.
  std::string RowText(int row) const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreen() const { return alt_screen_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // What the emulator answered to queries since the last call.
  std::string TakeAnswers();

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static void OnOutput(const char* bytes, std::size_t length, void* user);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int rows_, columns_;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  std::string answers_;
};

}  // namespace kelmar::testing
