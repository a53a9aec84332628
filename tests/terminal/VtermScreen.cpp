#include "tests/terminal/VtermScreen.h"

#include <utility>

#include "platform/Cp437.h"

namespace kelmar::testing {

VtermScreen::VtermScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.settermprop = &VtermScreen::OnTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_output_set_callback(vt_, &VtermScreen::OnOutput, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

VtermCell VtermScreen::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  VtermCell result;
  result.character = cell.chars[0];
  result.default_foreground = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  result.default_background = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  if (VTERM_COLOR_IS_INDEXED(&cell.fg)) result.foreground_index = cell.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&cell.bg)) result.background_index = cell.bg.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
  vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
  result.foreground = {cell.fg.rgb.red, cell.fg.rgb.green, cell.fg.rgb.blue};
  result.background = {cell.bg.rgb.red, cell.bg.rgb.green, cell.bg.rgb.blue};
  return result;
}

std::string VtermScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    char utf8[4];
    const char32_t c = At(row, column).character;
    text.append(utf8, AppendUtf8(utf8, c == 0 ? U' ' : c));
  }
  return text;
}

int VtermScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string VtermScreen::TakeAnswers() { return std::exchange(answers_, {}); }

int VtermScreen::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = value->boolean;
  return 1;
}

void VtermScreen::OnOutput(const char* bytes, std::size_t length, void* user) {
  static_cast<VtermScreen*>(user)->answers_.append(bytes, length);
}

}  // namespace kelmar::testing
