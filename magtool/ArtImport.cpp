#include "magtool/ArtImport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "magtool/NearestTextColour.h"
#include "magtool/PlaceList.h"
#include "process/QuotedBytes.h"

namespace kelmar {

namespace {

constexpr char kEscape = '\x1B';

// ANSI numbers its colours red, green, yellow first; the PC blue, green, cyan.
constexpr int kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A parameter stops growing here: far past any row or colour, and its
// tenfold plus a digit still fits an int.
constexpr int kParameterCeiling = 100'000'000;

// The cursor stops going down here, a million million rows down, so that no
// run of moves can overflow the row; short of it the row stays exact.
constexpr std::int64_t kFarRow = std::int64_t{1} << 40;

// A refused sequence is shown up to so many bytes.
constexpr std::size_t kShownSequenceBytes = 40;

constexpr const char* kInPartsHint = "; import the art in parts";

std::string Hex(unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02Xh", byte);
  return buffer;
}

// A sequence of the input in a message, quoted byte for byte.
std::string Shown(std::string_view sequence) {
  if (sequence.size() <= kShownSequenceBytes) return QuoteBytes(sequence);
  return QuoteBytes(sequence.substr(0, kShownSequenceBytes)) + "...";
}

// The canvas that the art draws on: 80 columns, as many rows as it reaches,
// each held once something is drawn on it.
class Canvas {
 public:
  explicit Canvas(bool strict) : strict_(strict) {}

  void Put(unsigned char glyph, std::size_t offset) {
    started_ = true;
    if (row_ > kMaxArtRows) {
      throw ArtProblem(offset, "a glyph on row " + std::to_string(row_) + ", below the " +
                                   std::to_string(kMaxArtRows) + " rows that art can have" + kInPartsHint);
    }
    const int row = static_cast<int>(row_);
    int background = background_;
    if (background >= 8) {
      if (strict_) {
        throw ArtProblem(offset, "background " + std::to_string(background) +
                                     " (blink or iCE colours) cannot be shown by this reader");
      }
      if (blink_seen_.insert(row).second) blink_rows_.Add(std::to_string(row));
      background &= 7;
    }
    if (background_nearest_ || (foreground_nearest_ && !ShowsOnlyBackground(glyph))) {
      nearest_cells_.AddMade([&] { return "row " + std::to_string(row) + " column " + std::to_string(column_); });
    }
    Row(row)[static_cast<std::size_t>(column_ - 1)] = Cell{glyph, MakeAttribute(foreground_, background)};
    if (++column_ > kScreenColumns) {
      column_ = 1;
      Down(1);
    }
  }

  void CarriageReturn() { column_ = 1; }
  void LineFeed() {
    column_ = 1;
    Down(1);
  }
  void Up(int n) { row_ = std::max<std::int64_t>(1, row_ - n); }
  void Down(int n) { row_ = std::min(kFarRow, row_ + n); }
  void Right(int n) { column_ = std::min(kScreenColumns, column_ + n); }
  void Left(int n) { column_ = std::max(1, column_ - n); }
  void Home() {
    column_ = 1;
    row_ = 1;
  }
  // Whether nothing is drawn yet: the screen is still the empty one that
  // art starts on.
  bool Empty() const { return !started_; }
  void Save() { saved_ = {column_, row_}; }
  void Restore() {
    column_ = saved_.first;
    row_ = saved_.second;
  }

  // SGR parameters; false for one that is not taken.
  bool Sgr(int p) {
    if (p == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = blink_ = false;
      foreground_nearest_ = background_nearest_ = false;
    } else if (p == 1) {
      bold_ = true;
      foreground_ |= 8;
    } else if (p == 5) {
      blink_ = true;
      background_ |= 8;
    } else if (p >= 30 && p <= 37) {
      SetForeground({kPcColourOfAnsi[p - 30] | (bold_ ? 8 : 0), true});
    } else if (p == 39) {
      SetForeground({7 | (bold_ ? 8 : 0), true});
    } else if (p >= 40 && p <= 47) {
      SetBackground({kPcColourOfAnsi[p - 40] | (blink_ ? 8 : 0), true});
    } else if (p == 49) {
      SetBackground({blink_ ? 8 : 0, true});
    } else if (p >= 90 && p <= 97) {
      SetForeground({kPcColourOfAnsi[p - 90] | 8, true});
    } else if (p >= 100 && p <= 107) {
      SetBackground({kPcColourOfAnsi[p - 100] | 8, true});
    } else {
      return false;
    }
    return true;
  }

  // A colour of SGR 38 (foreground) or 48 (background) in 256 or 24 bits:
  // entries 0-7 go as SGR 30-37 and 40-47 do, bold or blink included.
  void SetForeground(NearestColour colour) {
    foreground_ = colour.colour;
    foreground_nearest_ = !colour.exact;
  }
  void SetBackground(NearestColour colour) {
    background_ = colour.colour;
    background_nearest_ = !colour.exact;
  }
  void SetXtermForeground(int index) {
    NearestColour colour = XtermForeground(index);
    if (index < 8 && bold_) colour.colour |= 8;
    SetForeground(colour);
  }
  void SetXtermBackground(int index) {
    NearestColour colour = XtermBackground(index);
    if (index < 8 && blink_) colour.colour |= 8;
    SetBackground(colour);
  }

  void SetColours(int foreground, int background) {
    foreground_ = foreground;
    background_ = background;
    foreground_nearest_ = background_nearest_ = false;
  }

  // The picture, at least `rows` tall, with one warning for each kind of
  // cell it could not show as the art has it.
  void Finish(int rows, ImportedArt& art) {
    art.rows = std::max(rows_, rows);
    art.drawn = std::move(drawn_);
    if (!blink_rows_.Empty()) {
      art.warnings.push_back("backgrounds 8-F (blink or iCE colours) shown as 0-7 on " +
                             blink_rows_.Text("row", "rows") + " (--strict refuses them)");
    }
    if (!nearest_cells_.Empty()) {
      art.warnings.push_back("256 or 24-bit colours shown in the nearest VGA colours on " +
                             nearest_cells_.Text("cell", "cells"));
    }
  }

 private:
  ArtRow& Row(int row) {
    if (row != last_row_) {
      last_ = &drawn_.try_emplace(row).first->second;  // a map's elements stay where they are
      last_row_ = row;
      rows_ = std::max(rows_, row);
    }
    return *last_;
  }

  bool strict_;
  std::map<int, ArtRow> drawn_;
  int rows_ = 0;
  int last_row_ = 0;
  ArtRow* last_ = nullptr;
  int column_ = 1;
  std::int64_t row_ = 1;
  std::pair<int, std::int64_t> saved_{1, 1};
  int foreground_ = 7, background_ = 0;
  bool bold_ = false, blink_ = false;
  bool foreground_nearest_ = false, background_nearest_ = false;  // not the art's own colour
  bool started_ = false;
  std::set<int> blink_seen_;
  PlaceList blink_rows_;
  PlaceList nearest_cells_;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Calls f with each number of a parameter string such as "1;33;44" (an
// empty one is 0), each at most kParameterCeiling.
template <typename F>
void ForEachParameter(std::string_view text, F&& f) {
  int value = 0;
  for (char c : text) {
    if (c == ';') {
      f(value);
      value = 0;
    } else {
      value = std::min(kParameterCeiling, value * 10 + (c - '0'));
    }
  }
  f(value);
}

// The colour that SGR 38 or 48 sets, read from the parameters after it:
// 5 and an entry of the 256-colour palette, or 2 and red, green, blue.
class ExtendedColour {
 public:
  enum class Taken { kNotMine, kTaken, kMalformed };

  // Whether the parameter p belongs to a colour begun before it.
  Taken Take(int p, Canvas& canvas) {
    switch (step_) {
      case Step::kNone:
        if (p != 38 && p != 48) return Taken::kNotMine;
        background_ = p == 48;
        step_ = Step::kForm;
        return Taken::kTaken;
      case Step::kForm:
        if (p != 5 && p != 2) return Taken::kMalformed;
        step_ = p == 5 ? Step::kIndex : Step::kRed;
        return Taken::kTaken;
      case Step::kIndex:
        if (p > 255) return Taken::kMalformed;
        if (background_) {
          canvas.SetXtermBackground(p);
        } else {
          canvas.SetXtermForeground(p);
        }
        step_ = Step::kNone;
        return Taken::kTaken;
      case Step::kRed:
      case Step::kGreen:
      case Step::kBlue:
        if (p > 255) return Taken::kMalformed;
        rgb_[static_cast<std::size_t>(step_) - static_cast<std::size_t>(Step::kRed)] = static_cast<std::uint8_t>(p);
        if (step_ != Step::kBlue) {
          step_ = static_cast<Step>(static_cast<int>(step_) + 1);
          return Taken::kTaken;
        }
        {
          const Rgb888 colour{rgb_[0], rgb_[1], rgb_[2]};
          if (background_) {
            canvas.SetBackground(NearestBackground(colour));
          } else {
            canvas.SetForeground(NearestForeground(colour));
          }
        }
        step_ = Step::kNone;
        return Taken::kTaken;
    }
    return Taken::kNotMine;
  }
  // Whether the parameters ended inside a colour.
  bool Unfinished() const { return step_ != Step::kNone; }

 private:
  enum class Step { kNone, kForm, kIndex, kRed, kGreen, kBlue };
  Step step_ = Step::kNone;
  bool background_ = false;
  std::uint8_t rgb_[3] = {0, 0, 0};
};

constexpr const char* kTakenSequences =
    "only colours (SGR), cursor moves within the line (A B C D), save and restore (s u), and a clear or home "
    "(2J, H) before the first glyph are taken";
constexpr const char* kTakenSgr =
    "only 0, 1, 5, 30-39, 40-49, 90-97, 100-107 and the 256 or 24-bit colours of 38 and 48 are taken";

bool IsParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

// One control sequence after ESC [ at `start`; returns the offset after it.
// Its parameters are read where they stand, so however long the sequence,
// nothing of it is held.
std::size_t Sequence(std::string_view bytes, std::size_t start, Canvas& canvas) {
  std::size_t i = start + 2;
  while (i < bytes.size() && IsParameterByte(bytes[i])) ++i;
  const std::size_t parameters_end = i;
  while (i < bytes.size() && IsIntermediateByte(bytes[i])) ++i;
  if (i >= bytes.size()) {
    throw ArtProblem(start, "an escape sequence cut off by the end of the file; the file may be cut short");
  }
  const std::string shown = Shown(bytes.substr(start, i + 1 - start));
  if (!IsFinalByte(bytes[i])) {
    throw ArtProblem(start, shown + " is no control sequence: byte " + Hex(static_cast<unsigned char>(bytes[i])) +
                                " cannot end one; the file may be damaged, or be no ANSI art");
  }
  const std::string_view text = bytes.substr(start + 2, parameters_end - start - 2);
  const bool plain = parameters_end == i && text.find_first_not_of("0123456789;") == std::string_view::npos;
  const char final = plain ? bytes[i] : '\0';
  const bool one = text.find(';') == std::string_view::npos;
  int first = 0, count = 0;
  bool homes = true;  // every parameter 0 or 1, as ESC [ H, ESC [ 1;1 H and the like have
  if (plain) {
    ForEachParameter(text, [&](int p) {
      if (count++ == 0) first = p;
      homes = homes && p <= 1;
    });
  }
  const int n = std::max(1, first);
  if (final == 'm') {
    ExtendedColour extended;
    ForEachParameter(text, [&](int p) {
      switch (extended.Take(p, canvas)) {
        case ExtendedColour::Taken::kTaken:
          return;
        case ExtendedColour::Taken::kMalformed:
          throw ArtProblem(start, "SGR 38 or 48 in " + shown +
                                      " is no colour: they take 5 and an entry 0-255, or 2 and red, green and blue "
                                      "0-255");
        case ExtendedColour::Taken::kNotMine:
          break;
      }
      if (!canvas.Sgr(p)) {
        throw ArtProblem(start, "SGR " + std::to_string(p) + " in " + shown + " has no colour of this reader: " +
                                    kTakenSgr);
      }
    });
    if (extended.Unfinished()) {
      throw ArtProblem(start, "SGR 38 or 48 in " + shown +
                                  " ends before its colour: they take 5 and an entry 0-255, or 2 and red, green and "
                                  "blue 0-255");
    }
  } else if (final == 'A' && one) {
    canvas.Up(n);
  } else if (final == 'B' && one) {
    canvas.Down(n);
  } else if (final == 'C' && one) {
    canvas.Right(n);
  } else if (final == 'D' && one) {
    canvas.Left(n);
  } else if (final == 's' && text.empty()) {
    canvas.Save();
  } else if (final == 'u' && text.empty()) {
    canvas.Restore();
  } else if (((final == 'J' && text == "2") || ((final == 'H' || final == 'f') && count <= 2 && homes)) &&
             canvas.Empty()) {
    // The empty screen that the art starts on, the cursor in its corner.
    canvas.Home();
  } else if (bytes[i] == 'm' && !plain) {
    throw ArtProblem(start, shown + " is not taken: SGR takes numbers between \";\" (38;5;N, 38;2;R;G;B), not "
                                    "\":\" or other bytes");
  } else if ((final == 'J' || final == 'H' || final == 'f') && !canvas.Empty()) {
    throw ArtProblem(start, shown + (final == 'J' ? " clears the screen" : " places the cursor") +
                                " after the art has begun: import each screen of the art as a piece of its own");
  } else {
    throw ArtProblem(start, shown + " is not taken: " + kTakenSequences);
  }
  return i + 1;
}

}  // namespace

SectionCells ImportedArt::Cells() const {
  SectionCells cells;
  cells.rows = rows;
  cells.cells.resize(static_cast<std::size_t>(rows) * kScreenColumns, Cell{});
  for (const auto& [number, row] : drawn) {
    std::copy(row.begin(), row.end(), cells.cells.begin() + static_cast<std::ptrdiff_t>(number - 1) * kScreenColumns);
  }
  return cells;
}

void CheckArtLength(std::uintmax_t length) {
  if (length > kMaxArtBytes) {
    throw ArtProblem(kMaxArtBytes, "the file goes on past " + std::to_string(kMaxArtBytes >> 20) +
                                       " MiB, more than art can take" + kInPartsHint);
  }
}

ArtForm ArtFormOf(const std::string& file_name) {
  std::string lower = file_name;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.ends_with(".pcb") ? ArtForm::kPcBoard : ArtForm::kAnsi;
}

ImportedArt ImportArt(std::string_view bytes, ArtForm form, bool strict) {
  CheckArtLength(bytes.size());
  ImportedArt art;
  std::size_t length = bytes.size();
  art.sauce = ReadSauce(bytes, length);
  if (art.sauce && art.sauce->data_type == 1 && art.sauce->width > kScreenColumns) {
    throw ArtProblem(length, "the SAUCE record gives " + std::to_string(art.sauce->width) +
                                 " columns; this reader shows 80");
  }
  // Without a record, a Ctrl-Z still ends the art.
  length = std::min(length, bytes.substr(0, length).find('\x1A'));
  const std::string_view content = bytes.substr(0, length);
  Canvas canvas(strict);
  for (std::size_t i = 0; i < length;) {
    const char c = bytes[i];
    if (c == '\r') {
      canvas.CarriageReturn();
      ++i;
    } else if (c == '\n') {
      canvas.LineFeed();
      ++i;
    } else if (c == kEscape && form == ArtForm::kAnsi) {
      if (i + 1 >= length || bytes[i + 1] != '[') {
        throw ArtProblem(i, "an escape not followed by \"[\" is not taken: art is drawn by control sequences "
                            "(ESC [) alone");
      }
      i = Sequence(content, i, canvas);
    } else if (c == '\x07' || c == '\x08' || c == kEscape) {
      throw ArtProblem(i, "byte " + Hex(static_cast<unsigned char>(c)) +
                              " acts instead of showing; take it out of the art");
    } else if (form == ArtForm::kPcBoard && c == '@' && i + 3 < length && bytes[i + 1] == 'X' &&
               HexValue(bytes[i + 2]) >= 0 && HexValue(bytes[i + 3]) >= 0) {
      canvas.SetColours(HexValue(bytes[i + 3]), HexValue(bytes[i + 2]));
      i += 4;
    } else if (form == ArtForm::kPcBoard && c == '@' && i + 1 < length && bytes[i + 1] == 'X') {
      throw ArtProblem(i, "a colour code needs two upper-case hex digits after \"@X\"");
    } else {
      // 00h too: the screen shows it as a blank in the colours of the moment.
      canvas.Put(static_cast<unsigned char>(c), i);
      ++i;
    }
  }
  canvas.Finish(art.sauce && art.sauce->data_type == 1 ? art.sauce->lines : 0, art);
  return art;
}

}  // namespace kelmar
