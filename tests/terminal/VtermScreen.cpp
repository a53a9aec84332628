/*
 * Runs a libvterm terminal in memory, so that tests can feed it a program's output and read back
 * cells, cursor, palette and answers. Bytes enter through Feed, and libvterm calls the static
 * callbacks from within that write, each finding its object through the user pointer. OnOsc acts
 * out the palette sequences that libvterm passes on as unrecognised, while the terminal's answers
 * gather in answers_ until TakeAnswers removes them. Callers count rows and columns from 1,
 * libvterm from 0.
 */
#include "tests/terminal/VtermScreen.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/Cp437.h"

namespace kelmar::testing {

namespace {

// A user's theme: no entry as libvterm or the VGA has it.
constexpr TerminalPalette kUserTheme = {{
    {0x1c, 0x1c, 0x1c}, {0xcc, 0x24, 0x1d}, {0x98, 0x97, 0x1a}, {0xd7, 0x99, 0x21},
    {0x45, 0x85, 0x88}, {0xb1, 0x62, 0x86}, {0x68, 0x9d, 0x6a}, {0xa8, 0x99, 0x84},
    {0x92, 0x83, 0x74}, {0xfb, 0x49, 0x34}, {0xb8, 0xbb, 0x26}, {0xfa, 0xbd, 0x2f},
    {0x83, 0xa5, 0x98}, {0xd3, 0x86, 0x9b}, {0x8e, 0xc0, 0x7c}, {0xeb, 0xdb, 0xb2},
}};

// "rgb:" with 1-4 hex digits a component, as XParseColor reads it.
bool ParseColour(const std::string& text, Rgb888& colour) {
  if (text.rfind("rgb:", 0) != 0) return false;
  std::size_t at = 4;
  std::uint8_t parts[3];
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find('/', at) : text.size();
    // The first two components need a slash after them and the third takes all the rest, so a
    // fourth component fails the hex check below.
    if (end == std::string::npos || end == at || end - at > 4) return false;
    const std::string digits = text.substr(at, end - at);
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
    // The largest value that many digits can hold, to which the component is scaled with rounding.
    // One digit "1" gives (255 + 7) / 15 = 17, and "1212" gives 18, the same as "12".
    const unsigned long top = (1ul << (4 * digits.size())) - 1;
    parts[i] = static_cast<std::uint8_t>((value * 255 + top / 2) / top);
    at = end + 1;
  }
  colour = {parts[0], parts[1], parts[2]};
  return true;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    // At the last field end is npos, and substr clamps the huge count to the end of the text.
    // Empty text still gives one empty field, so fields[0] always exists.
    fields.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.settermprop = &VtermScreen::OnTermProp;
  // The callbacks are set before the reset so that the properties it sets reach OnTermProp.
  // libvterm keeps the pointers given here, so this object must stay at its address while vt_
  // lives.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_output_set_callback(vt_, &VtermScreen::OnOutput, this);
  vterm_screen_reset(screen_, 1);
  fallbacks_.osc = &VtermScreen::OnOsc;
  vterm_state_set_unrecognised_fallbacks(vterm_obtain_state(vt_), &fallbacks_, this);
  SetUserPalette(kUserTheme);
}

void VtermScreen::SetUserPalette(const TerminalPalette& palette) {
  // Kept apart from libvterm's live entries, so that OSC 104 can bring back the user's colour
  // after a program has changed it.
  user_palette_ = palette;
  for (int i = 0; i < 16; ++i) SetEntry(i, palette[i]);
}

void VtermScreen::SetEntry(int index, Rgb888 colour) {
  VTermColor c;
  vterm_color_rgb(&c, colour.red, colour.green, colour.blue);
  vterm_state_set_palette_color(vterm_obtain_state(vt_), index, &c);
}

TerminalPalette VtermScreen::Palette() const {
  TerminalPalette palette;
  for (int i = 0; i < 16; ++i) {
    VTermColor c;
    vterm_state_get_palette_color(vterm_obtain_state(vt_), i, &c);
    palette[i] = {c.rgb.red, c.rgb.green, c.rgb.blue};
  }
  return palette;
}

int VtermScreen::OnOsc(const char* command, std::size_t length, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  const std::vector<std::string> fields = Split(std::string(command, length));
  // One colour to a sequence, as alacritty and st take them: alacritty
  // drops an OSC 4 of eight pairs or more, st applies only the first pair
  // and ignores OSC 104 without an index. Whatever one of them refuses or
  // takes only in part, this terminal refuses whole.
  const bool one_colour = fields.size() == (fields[0] == "4" ? 3u : 2u) && !fields.back().empty();
  // "4;1;?" and "104;3" pass. "4;1;?;2;?" has five fields and a bare "104" only one, so both are
  // refused and recorded without touching the palette.
  if ((fields[0] == "4" || fields[0] == "104") && !one_colour) {
    self->refused_.emplace_back(command, length);
    return 1;
  }
  if (fields[0] == "4") {
    for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
      const int index = std::atoi(fields[i].c_str());
      if (index < 0 || index > 15) continue;
      Rgb888 colour;
      if (fields[i + 1] == "?") {
        if (self->palette_answers_ == PaletteAnswers::kNone) continue;
        const Rgb888 now = self->Palette()[index];
        char answer[64];
        if (self->palette_answers_ == PaletteAnswers::kWithIndex) {
          // Times 257 repeats the byte in 16 bits: 170 is 0xaa and becomes 0xaaaa, which
          // ParseColour turns back into 170.
          std::snprintf(answer, sizeof answer, "\x1b]4;%d;rgb:%04x/%04x/%04x\x1b\\", index, now.red * 257,
                        now.green * 257, now.blue * 257);
        } else {
          std::snprintf(answer, sizeof answer, "\x1b]4;rgb:%04x/%04x/%04x\a", now.red * 257, now.green * 257,
                        now.blue * 257);
        }
        self->answers_ += answer;
      } else if (ParseColour(fields[i + 1], colour)) {
        self->SetEntry(index, colour);
      }
    }
  } else if (fields[0] == "104") {
    // The check above has made sure that a 104 has exactly two fields, so fields[1] exists.
    const int index = std::atoi(fields[1].c_str());
    if (index >= 0 && index <= 15) self->SetEntry(index, self->user_palette_[index]);
  } else {
    // Zero tells libvterm that the sequence was not handled here.
    return 0;
  }
  return 1;
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Feed(std::string_view bytes) {
  // libvterm 0.1 hands its fallback only the part of an OSC string that came
  // in the last write, so a palette sequence cut between two reads of the pty
  // would be lost: an unfinished OSC waits here for the rest, as a terminal
  // would wait for it.
  std::string joined;
  // bytes may come to view joined, which is therefore declared outside this block and lives until
  // the write is done.
  if (!unfinished_osc_.empty()) {
    joined = std::exchange(unfinished_osc_, {});
    joined.append(bytes);
    bytes = joined;
  }
  // Only the last OSC can still be open. Given "A" and then the beginning of an OSC 4, "A" is
  // written now and the rest is held for the next call.
  if (const std::size_t start = bytes.rfind("\x1b]"); start != std::string_view::npos) {
    const std::string_view tail = bytes.substr(start);
    // BEL or ST ends it; CAN and SUB cancel it.
    if (tail.find_first_of("\a\x18\x1a") == std::string_view::npos && tail.find("\x1b\\") == std::string_view::npos) {
      // Copied into a string, because the memory behind the view need not outlast this call.
      unfinished_osc_ = tail;
      bytes = bytes.substr(0, start);
    }
  }
  const TerminalPalette before = Palette();
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
  // One entry for each call that ends with another palette than it began with: two changes in one
  // call leave one entry, and a change undone within it leaves none.
  if (Palette() != before) palette_history_.push_back(Palette());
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
  // The default and index marks are read first, because the conversion below overwrites both
  // colours in place with plain RGB.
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

bool VtermScreen::Shows(std::string_view text) const {
  for (int row = 1; row <= Rows(); ++row) {
    // Rows are searched one at a time, so text that wraps onto the next row is not found.
    if (RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string VtermScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    char utf8[4];
    const char32_t c = At(row, column).character;
    // A cell never written holds 0 and reads as a blank, so the text keeps its blanks up to the
    // last column.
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
  // libvterm's own replies join the palette answers from OnOsc in one string, in the order they
  // were made.
  static_cast<VtermScreen*>(user)->answers_.append(bytes, length);
}

}  // namespace kelmar::testing
