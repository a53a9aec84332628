#pragma once
// A real terminal emulator (libvterm) for tests: bytes go in, and what a
// person would see comes out as cells, colours, cursor and modes.
#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dac.h"
#include "platform/terminal/PaletteSequences.h"

namespace kelmar::testing {

struct VtermCell {
  char32_t character = 0;  // 0 for a cell never written
  bool default_foreground = true, default_background = true;
  Rgb888 foreground{}, background{};
  int foreground_index = -1, background_index = -1;  // palette index, if given as one
};

// How the emulator answers "OSC 4;n;?": libvterm itself does not know
// OSC 4 at all, so the screen plays the terminal's part.
enum class PaletteAnswers {
  kNone,          // no answer, like libvterm and most older terminals
  kWithIndex,     // "ESC ]4;n;rgb:rrrr/gggg/bbbb ESC \", as xterm does
  kWithoutIndex,  // "ESC ]4;rgb:rrrr/gggg/bbbb BEL", as tmux 3.3a does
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
  // Whether some row holds the text.
  bool Shows(std::string_view text) const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreen() const { return alt_screen_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // What the emulator answered to queries since the last call.
  std::string TakeAnswers();

  // Bold turns the foreground colours 0-7 into 8-15, as BBS terminals
  // (and ANSI.SYS before them) draw it.
  void SetBoldIsBright() { vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1); }

  // OSC 4 sets and OSC 104 resets act on the palette of entries 0-15,
  // which starts as the user's (the default: a theme of its own, unlike
  // libvterm's, so that a reset to libvterm's colours shows).
  void AnswerPaletteQueries(PaletteAnswers answers) { palette_answers_ = answers; }
  void SetUserPalette(const TerminalPalette& palette);
  const TerminalPalette& UserPalette() const { return user_palette_; }
  TerminalPalette Palette() const;
  // The palette after every Feed that changed it, in order: what a
  // terminal shows once it has taken a read of the program's output.
  const std::vector<TerminalPalette>& PaletteHistory() const { return palette_history_; }
  // OSC 4 and OSC 104 that did not give exactly one colour (one pair, one
  // index), which some terminals ignore or take only in part: refused
  // here, and their text (after "ESC ]") kept, in order.
  const std::vector<std::string>& RefusedPaletteSequences() const { return refused_; }

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static void OnOutput(const char* bytes, std::size_t length, void* user);
  static int OnOsc(const char* command, std::size_t length, void* user);
  void SetEntry(int index, Rgb888 colour);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  VTermParserCallbacks fallbacks_{};
  PaletteAnswers palette_answers_ = PaletteAnswers::kNone;
  TerminalPalette user_palette_{};
  std::vector<TerminalPalette> palette_history_;
  std::vector<std::string> refused_;
  int rows_, columns_;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  std::string answers_;
  std::string unfinished_osc_;  // an OSC string whose end has not come yet
};

}  // namespace kelmar::testing
