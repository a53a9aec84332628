/*
 * Compares a frame with a copy of what was last sent and appends escape sequences and glyphs for
 * the differences. Encode gathers palette changes and screen bytes in separate buffers, then joins
 * them, palette first. For a cell that differs it calls MoveTo, then WriteCell, which sets the
 * colours before the glyph. The members that mirror the terminal's cursor, pen and palette let a
 * step leave out what is already in force, so they must change together with the bytes. Reset
 * marks them unknown.
 */
#include "platform/terminal/FrameEncoder.h"

#include <charconv>
#include <cstdint>

#include "platform/Cp437.h"

namespace kelmar {

namespace {

void AppendNumber(std::string& out, unsigned value) {
  char digits[12];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;
  out.append(digits, end);
}

std::size_t NumberLength(unsigned value) {
  std::size_t n = 1;
  while (value >= 10) value /= 10, ++n;
  return n;
}

// Lengths of the moves, without building them.
std::size_t AbsoluteMoveLength(int row, int column) {
  // These must agree with what MoveTo writes, or it would choose by wrong costs: row 5, column 40
  // is ESC [5;40H, 4 + 1 + 2 = 7 bytes.
  if (row == 1 && column == 1) return 3;                          // ESC [ H
  if (column == 1) return 3 + NumberLength(row);                  // ESC [ r H
  return 4 + NumberLength(row) + NumberLength(column);            // ESC [ r ; c H
}
std::size_t ForwardLength(int n) { return n == 0 ? 0 : n == 1 ? 3 : 3 + NumberLength(n); }

void AppendForward(std::string& out, int n) {
  if (n == 0) return;
  out += "\x1b[";
  if (n > 1) AppendNumber(out, n);
  out += 'C';
}

constexpr std::string_view kBeginSynchronized = "\x1b[?2026h";
constexpr std::string_view kEndSynchronized = "\x1b[?2026l";

}  // namespace

std::uint8_t AnsiBbsByte(std::uint8_t glyph) {
  switch (glyph) {
    case 0x00: return 0x20;  // blank
    case 0x07: return 0xF9;  // bullet
    case 0x08: return 0xDB;  // inverse bullet: a block
    case 0x09: return 'O';   // circle
    case 0x0A: return 0xDB;  // inverse circle: a block
    case 0x0D: return 0x0E;  // note: two notes
    case 0x18: return 0x1E;  // arrow up: triangle up
    case 0x1A: return 0x10;  // arrow right: triangle right
    case 0x1B: return 0x11;  // arrow left: triangle left
    case 0x7F: return 0x1E;  // house: triangle up
    default: return glyph;
  }
}

void FrameEncoder::AppendGlyph(std::uint8_t glyph) {
  if (form_ == FrameForm::kAnsiBbs) {
    body_ += static_cast<char>(AnsiBbsByte(glyph));
    return;
  }
  char utf8[4];
  char* end = AppendUtf8(utf8, kCp437ToUnicode[glyph]);
  body_.append(utf8, end);
}

// Mirrors AppendGlyph without building the bytes. Code page 437 has no character above U+FFFF, so
// three bytes are the most: 82h (U+00E9) takes two, DBh (U+2588) three.
std::size_t FrameEncoder::GlyphLength(std::uint8_t glyph) const {
  if (form_ == FrameForm::kAnsiBbs) return 1;
  const char32_t c = kCp437ToUnicode[glyph];
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// The old cells and palette stay in memory but no longer count, since their known flags are off.
// An empty optional differs from any value, so the next colour or cursor state needed is sent
// whatever it is.
void FrameEncoder::Reset(ScreenOrigin origin, int terminal_columns) {
  origin_ = origin;
  terminal_columns_ = terminal_columns;
  clear_first_ = true;
  sent_known_ = false;
  pen_foreground_.reset();
  pen_background_.reset();
  pen_bold_.reset();
  cursor_known_ = false;
  cursor_shown_.reset();
  palette_known_ = false;
}

void FrameEncoder::Encode(const ShownFrame& frame, bool synchronized, std::string& out) {
  body_.clear();
  palette_.clear();
  if (mode_ == ColourMode::kTerminalPalette) {
    std::uint16_t changed = 0;
    for (int i = 0; i < 16; ++i) {
      // One bit per entry: a change of entries 0 and 3 alone gives 1 + 8 = 9. An unknown palette
      // marks all 16.
      if (!palette_known_ || frame.palette[i] != sent_palette_[i]) changed |= static_cast<std::uint16_t>(1u << i);
    }
    AppendPaletteSet(palette_, dialect_, frame.palette, changed);
    sent_palette_ = frame.palette;
    palette_known_ = true;
  }
  if (clear_first_) {
    // Default colours, so that the terminal around the screen keeps its own.
    body_ += "\x1b[0m\x1b[2J";
    clear_first_ = false;
    // SGR 0 leaves the terminal's own default colours, which stand for no cell colour, so both
    // pens are unknown; bold is known to be off.
    pen_foreground_.reset();
    pen_background_.reset();
    pen_bold_ = false;
  }
  // Rows the terminal has no room for are never sent.
  const int shown_cells = origin_.shown_rows * kScreenColumns;
  for (int i = 0; i < shown_cells; ++i) {
    const ShownCell& cell = frame.cells[i];
    // On the first frame after a reset sent_ is stale, so no cell is skipped; sent_known_ turns
    // true only after the loop.
    if (sent_known_ && LooksSame(sent_[i], cell)) continue;
    const int row = origin_.row + i / kScreenColumns;
    const int column = origin_.column + i % kScreenColumns;
    MoveTo(row, column);
    WriteCell(cell, column);
    sent_[i] = cell;
  }
  sent_known_ = true;

  // A cursor on a row that is not shown is hidden meanwhile.
  if (frame.cursor_visible && frame.cursor.row <= origin_.shown_rows) {
    // Done after the cells, because drawing moves the cursor. Frame positions count from 1: with
    // the origin at row 3, cursor row 2 lands on terminal row 3 + 2 - 1 = 4.
    MoveTo(origin_.row + frame.cursor.row - 1, origin_.column + frame.cursor.column - 1);
    if (cursor_shown_ != true) body_ += "\x1b[?25h";
    cursor_shown_ = true;
  } else if (cursor_shown_ != false) {
    body_ += "\x1b[?25l";
    cursor_shown_ = false;
  }

  const bool both = !palette_.empty() && !body_.empty();
  // Palette and screen bytes together are wrapped whatever their size; a palette alone goes out
  // bare.
  const bool wrap = synchronized && (both || body_.size() > kSynchronizeAbove);
  if (wrap) out += kBeginSynchronized;
  out += palette_;
  out += body_;
  if (wrap) out += kEndSynchronized;
}

// Reads sent_, which left of the target already holds this frame's look, since Encode goes through
// the cells in order. SIZE_MAX loses against the other ways. A blank cell shows no foreground, so
// only its background has to match.
std::size_t FrameEncoder::GapCost(int row, int from_column, int to_column) const {
  // Cost of writing the unchanged cells [from, to) again with the colours
  // in force; none if one of them needs other colours.
  std::size_t cost = 0;
  const int screen_row = row - origin_.row;
  for (int column = from_column; column < to_column; ++column) {
    const ShownCell& cell = sent_[screen_row * kScreenColumns + (column - origin_.column)];
    if (cell.background != pen_background_ ||
        (!IsBlankGlyph(cell.glyph) && cell.foreground != pen_foreground_)) {
      return SIZE_MAX;
    }
    cost += GlyphLength(cell.glyph);
  }
  return cost;
}

void FrameEncoder::MoveTo(int row, int column) {
  if (cursor_known_ && !wrap_pending_ && cursor_row_ == row && cursor_column_ == column) return;

  enum class Way { kAbsolute, kForward, kRewrite, kNewLines } way = Way::kAbsolute;
  std::size_t best = AbsoluteMoveLength(row, column);
  if (cursor_known_ && !wrap_pending_ && cursor_row_ == row && column > cursor_column_) {
    const std::size_t forward = ForwardLength(column - cursor_column_);
    if (forward < best) way = Way::kForward, best = forward;
    if (sent_known_ && cursor_column_ >= origin_.column) {
      const std::size_t rewrite = GapCost(row, cursor_column_, column);
      // A tie goes to rewriting. From column 10 to 12, going forward is ESC [2C, 4 bytes; two
      // unchanged ASCII cells in the colours in force cost 2.
      if (rewrite <= best) way = Way::kRewrite, best = rewrite;
    }
  }
  // A pending wrap does not matter here, as CR ends it. From row 5 to row 6, column 1, CR and LF
  // cost 2 bytes against 4 for ESC [6H.
  if (cursor_known_ && row > cursor_row_ && row - cursor_row_ <= 4) {
    const std::size_t lines = 1 + (row - cursor_row_) + ForwardLength(column - 1);
    if (lines < best) way = Way::kNewLines, best = lines;
  }

  switch (way) {
    case Way::kAbsolute:
      body_ += "\x1b[";
      if (row != 1 || column != 1) AppendNumber(body_, row);
      if (column != 1) {
        body_ += ';';
        AppendNumber(body_, column);
      }
      body_ += 'H';
      break;
    case Way::kForward:
      AppendForward(body_, column - cursor_column_);
      break;
    case Way::kRewrite: {
      const int screen_row = row - origin_.row;
      for (int c = cursor_column_; c < column; ++c) {
        AppendGlyph(sent_[screen_row * kScreenColumns + (c - origin_.column)].glyph);
      }
      break;
    }
    case Way::kNewLines:
      body_ += '\r';
      body_.append(static_cast<std::size_t>(row - cursor_row_), '\n');
      AppendForward(body_, column - 1);
      break;
  }
  cursor_known_ = true;
  wrap_pending_ = false;
  cursor_row_ = row;
  cursor_column_ = column;
}

void FrameEncoder::SetColours(const ShownCell& cell) {
  // A blank glyph leaves the foreground pen as it was, so spaces between words of one colour cause
  // no extra code.
  const bool foreground = !IsBlankGlyph(cell.glyph) && pen_foreground_ != cell.foreground;
  const bool background = pen_background_ != cell.background;
  if (!foreground && !background) return;
  if (form_ == FrameForm::kAnsiBbs) {
    SetBbsColours(foreground, background, cell);
    return;
  }
  auto append_colour = [&](bool is_foreground, TerminalColour c) {
    switch (mode_) {
      case ColourMode::kTerminalPalette:
        // 30-37 and 90-97, 40-47 and 100-107.
        AppendNumber(body_, (c < 8 ? 30 : 90) + (is_foreground ? 0 : 10) + c % 8);
        return;
      case ColourMode::kPalette256:
        body_ += is_foreground ? "38;5;" : "48;5;";
        AppendNumber(body_, c);
        return;
      case ColourMode::kTrueColour:
        body_ += is_foreground ? "38;2;" : "48;2;";
        AppendNumber(body_, (c >> 16) & 0xFF);
        body_ += ';';
        AppendNumber(body_, (c >> 8) & 0xFF);
        body_ += ';';
        AppendNumber(body_, c & 0xFF);
        return;
    }
  };
  body_ += "\x1b[";
  if (foreground) {
    append_colour(true, cell.foreground);
    pen_foreground_ = cell.foreground;
  }
  if (background) {
    if (foreground) body_ += ';';
    append_colour(false, cell.background);
    pen_background_ = cell.background;
  }
  body_ += 'm';
}

void FrameEncoder::SetBbsColours(bool foreground, bool background, const ShownCell& cell) {
  const bool bright = cell.foreground >= 8;
  body_ += "\x1b[";
  if (foreground && !bright && pen_bold_ != false) {
    // Out of bold: the reset takes the background too.
    body_ += "0;";
    pen_bold_ = false;
    // Sends the background again even if it did not change: from foreground 15 to 7 on background
    // 1 the sequence is ESC [0;37;41m.
    background = true;
  } else if (foreground && bright && pen_bold_ != true) {
    body_ += "1;";
    pen_bold_ = true;
  }
  if (foreground) {
    AppendNumber(body_, 30 + cell.foreground % 8);
    pen_foreground_ = cell.foreground;
  }
  if (background) {
    if (foreground) body_ += ';';
    AppendNumber(body_, 40 + cell.background % 8);
    pen_background_ = cell.background;
  }
  body_ += 'm';
}

void FrameEncoder::WriteCell(const ShownCell& cell, int column) {
  SetColours(cell);
  AppendGlyph(cell.glyph);
  if (column >= terminal_columns_ && form_ == FrameForm::kAnsiBbs) {
    // The terminal has wrapped already; with the position unknown, the next MoveTo can only be
    // absolute.
    cursor_known_ = false;
  } else if (column >= terminal_columns_) {
    wrap_pending_ = true;
  } else {
    cursor_column_ = column + 1;
  }
}

}  // namespace kelmar
