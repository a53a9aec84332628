#include "magtool/ArtImport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "process/QuotedBytes.h"
#include "magtool/SectionExport.h"
#include "magtool/SourceText.h"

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
      if (warned_rows_.insert(row).second) {
        warnings_.push_back("row " + std::to_string(row) + ": background " + std::to_string(background) +
                            " (blink or iCE colours) shown as " + std::to_string(background & 7));
      }
      background &= 7;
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
    } else if (p == 1) {
      bold_ = true;
      foreground_ |= 8;
    } else if (p == 5) {
      blink_ = true;
      background_ |= 8;
    } else if (p >= 30 && p <= 37) {
      foreground_ = kPcColourOfAnsi[p - 30] | (bold_ ? 8 : 0);
    } else if (p == 39) {
      foreground_ = 7 | (bold_ ? 8 : 0);
    } else if (p >= 40 && p <= 47) {
      background_ = kPcColourOfAnsi[p - 40] | (blink_ ? 8 : 0);
    } else if (p == 49) {
      background_ = blink_ ? 8 : 0;
    } else if (p >= 90 && p <= 97) {
      foreground_ = kPcColourOfAnsi[p - 90] | 8;
    } else if (p >= 100 && p <= 107) {
      background_ = kPcColourOfAnsi[p - 100] | 8;
    } else {
      return false;
    }
    return true;
  }

  void SetColours(int foreground, int background) {
    foreground_ = foreground;
    background_ = background;
  }

  // The picture, at least `rows` tall.
  void Finish(int rows, ImportedArt& art) {
    art.rows = std::max(rows_, rows);
    art.drawn = std::move(drawn_);
    art.warnings = std::move(warnings_);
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
  std::set<int> warned_rows_;
  std::vector<std::string> warnings_;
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

// One control sequence after ESC [ at `start`; returns the offset after it.
// Its parameters are read where they stand, so however long the sequence,
// nothing of it is held.
std::size_t Sequence(std::string_view bytes, std::size_t start, Canvas& canvas) {
  std::size_t i = start + 2;
  while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i >= bytes.size()) throw ArtProblem(start, "an escape sequence cut off by the end of the file");
  const std::string_view text = bytes.substr(start + 2, i - start - 2);
  const char final = bytes[i];
  const std::string shown = Shown(bytes.substr(start, i + 1 - start));
  const bool one = text.find(';') == std::string_view::npos;
  int first = 0;
  ForEachParameter(text.substr(0, text.find(';')), [&](int p) { first = p; });
  const int n = std::max(1, first);
  if (final == 'm') {
    ForEachParameter(text, [&](int p) {
      if (!canvas.Sgr(p)) {
        throw ArtProblem(start, "SGR " + std::to_string(p) + " in " + shown + " has no colour of this reader");
      }
    });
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
  } else {
    throw ArtProblem(start, shown + " is not taken: only colours, cursor moves within the line, "
                                    "and save and restore");
  }
  return i + 1;
}

// A row's cells as a line of its source, with its LF.
std::string SourceLine(const Cell* row, int number) {
  SectionCells one;
  one.cells.assign(row, row + kScreenColumns);
  one.rows = 1;
  try {
    return EncodeSourceLine(CellsToCodedLines(one).front()) + "\n";
  } catch (const ExportProblem& problem) {
    throw ExportProblem(number, problem.Column(), problem.what());
  }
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
        throw ArtProblem(i, "an escape not followed by \"[\" is not taken");
      }
      i = Sequence(content, i, canvas);
    } else if (c == '\x07' || c == '\x08' || c == kEscape) {
      throw ArtProblem(i, "byte " + Hex(static_cast<unsigned char>(c)) + " acts instead of showing");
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

std::string CellsToSource(const SectionCells& cells) {
  std::string out;
  for (int row = 1; row <= cells.rows; ++row) {
    out += SourceLine(cells.cells.data() + static_cast<std::size_t>(row - 1) * kScreenColumns, row);
  }
  return out;
}

std::string ArtToSource(const ImportedArt& art) {
  std::string out;
  int next = 1;
  for (const auto& [number, row] : art.drawn) {
    out.append(static_cast<std::size_t>(number - next), '\n');  // blank rows
    out += SourceLine(row.data(), number);
    next = number + 1;
  }
  out.append(static_cast<std::size_t>(art.rows + 1 - next), '\n');
  return out;
}

}  // namespace kelmar
