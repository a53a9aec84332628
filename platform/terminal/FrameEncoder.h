#pragma once
// Turns one shown frame after another into the bytes that bring a terminal
// from the last frame to the next: only cells that look different are
// sent, cursor moves and colour codes that are already in force are left
// out, foreground and background share one SGR, and the cheapest of the
// ways to reach the next cell is taken (absolute move, relative move, CR
// and LF, or writing the few unchanged cells in between again). In palette
// mode the cells are drawn in the 16 indexed colours and the entries of
// the palette that changed are set before them: a fade changes no cell.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/ScreenPlacement.h"
#include "platform/terminal/ShownFrame.h"
#include "platform/terminal/TerminalColour.h"

namespace kelmar {

// Frames larger than this are wrapped in a synchronized update where the
// terminal supports one, so that it never shows half of a fade step.
constexpr std::size_t kSynchronizeAbove = 512;

// What the bytes are written for.
//   kUtf8     a terminal of today: the glyphs as UTF-8, the colours as the
//             mode gives them.
//   kAnsiBbs  a BBS caller's terminal (SyncTERM, NetRunner, fTelnet...):
//             each glyph as its code page 437 byte (AnsiBbsByte), the 16
//             colours by index only (ColourMode::kTerminalPalette) in SGR
//             30-37 and 40-47, the bright foregrounds through bold, which
//             only a reset (SGR 0) takes back. These terminals wrap as
//             soon as the last column is written, so the cursor counts as
//             unknown after that. Nothing is synchronized.
enum class FrameForm { kUtf8, kAnsiBbs };

// The byte a glyph goes out as in kAnsiBbs: itself, but for the few that
// BBS terminals act on as controls (NUL, BEL, BS, HT, LF, CR, ESC; CAN and
// SUB, which cancel a sequence in most) and DEL, which some ignore: each
// goes out as the glyph that looks most like it (00h as a space, 07h as
// F9h, 0Dh as 0Eh, 1Bh as 11h...). Every other control byte is a glyph in
// CTerm and its kin, as it was in the PC's text mode.
std::uint8_t AnsiBbsByte(std::uint8_t glyph);

class FrameEncoder {
 public:
  explicit FrameEncoder(ColourMode mode, PaletteDialect dialect = PaletteDialect::kOsc4,
                        FrameForm form = FrameForm::kUtf8)
      : mode_(mode), dialect_(dialect), form_(form) {}

  // Forgets what the terminal shows: the next frame starts by clearing it
  // and then draws every cell. For the first frame, after a resize, after
  // anything else wrote to the terminal.
  void Reset(ScreenOrigin origin, int terminal_columns);

  // Appends the bytes that turn the last frame into this one (nothing if
  // they look the same). synchronized: the terminal supports mode 2026.
  // A frame that changes only the palette is only palette sequences; one
  // that changes both has them in the same synchronized update.
  void Encode(const ShownFrame& frame, bool synchronized, std::string& out);

 private:
  void MoveTo(int row, int column);
  void WriteCell(const ShownCell& cell, int column);
  void SetColours(const ShownCell& cell);
  void SetBbsColours(bool foreground, bool background, const ShownCell& cell);
  void AppendGlyph(std::uint8_t glyph);
  std::size_t GlyphLength(std::uint8_t glyph) const;
  std::size_t GapCost(int row, int from_column, int to_column) const;

  ColourMode mode_;
  PaletteDialect dialect_;
  FrameForm form_;
  ScreenOrigin origin_{};
  int terminal_columns_ = kScreenColumns;
  bool clear_first_ = true;

  std::array<ShownCell, kScreenCells> sent_{};
  TerminalPalette sent_palette_{};
  bool palette_known_ = false;
  bool sent_known_ = false;
  std::optional<TerminalColour> pen_foreground_, pen_background_;
  std::optional<bool> pen_bold_;  // kAnsiBbs: whether bold is on
  // Terminal position of the cursor, if known. After a write into the last
  // column the cursor waits there for the wrap; only CR or an absolute
  // move are then sure to land where expected.
  bool cursor_known_ = false;
  int cursor_row_ = 1, cursor_column_ = 1;
  bool wrap_pending_ = false;
  std::optional<bool> cursor_shown_;

  std::string body_, palette_;
};

}  // namespace kelmar
