#include "magtool/ArtImport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "magtool/SectionExport.h"
#include "magtool/SourceText.h"

namespace kelmar {

namespace {

constexpr char kEscape = '\x1B';

// ANSI numbers its colours red, green, yellow first; the PC blue, green, cyan.
constexpr int kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Hex(unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02Xh", byte);
  return buffer;
}

// The canvas that the art draws on: 80 columns, as many rows as it reaches.
class Canvas {
 public:
  explicit Canvas(bool strict) : strict_(strict) {}

  void Put(unsigned char glyph, std::size_t offset) {
    int background = background_;
    if (background >= 8) {
      if (strict_) {
        throw ArtProblem(offset, "background " + std::to_string(background) +
                                     " (blink or iCE colours) cannot be shown by this reader");
      }
      if (warned_rows_.insert(row_).second) {
        warnings_.push_back("row " + std::to_string(row_) + ": background " + std::to_string(background) +
                            " (blink or iCE colours) shown as " + std::to_string(background & 7));
      }
      background &= 7;
    }
    Grow(row_);
    cells_.cells[static_cast<std::size_t>((row_ - 1) * kScreenColumns + column_ - 1)] =
        Cell{glyph, MakeAttribute(foreground_, background)};
    if (++column_ > kScreenColumns) {
      column_ = 1;
      ++row_;
    }
  }

  void CarriageReturn() { column_ = 1; }
  void LineFeed() {
    column_ = 1;
    ++row_;
  }
  void Up(int n) { row_ = std::max(1, row_ - n); }
  void Down(int n) { row_ += n; }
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

  void Grow(int rows) {
    if (rows <= cells_.rows) return;
    cells_.rows = rows;
    cells_.cells.resize(static_cast<std::size_t>(rows) * kScreenColumns, Cell{});
  }

  SectionCells Take() { return std::move(cells_); }
  std::vector<std::string> Warnings() { return std::move(warnings_); }

 private:
  bool strict_;
  SectionCells cells_;
  int column_ = 1, row_ = 1;
  std::pair<int, int> saved_{1, 1};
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

// One control sequence after ESC [ at `at`; returns the offset after it.
std::size_t Sequence(std::string_view bytes, std::size_t start, Canvas& canvas) {
  std::size_t i = start + 2;
  std::vector<int> parameters;
  std::string digits;
  while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
    if (bytes[i] == ';') {
      parameters.push_back(digits.empty() ? 0 : std::stoi(digits.substr(0, 6)));
      digits.clear();
    } else {
      digits += bytes[i];
    }
    ++i;
  }
  if (i >= bytes.size()) throw ArtProblem(start, "an escape sequence cut off by the end of the file");
  parameters.push_back(digits.empty() ? 0 : std::stoi(digits.substr(0, 6)));
  const char final = bytes[i];
  const std::string shown = "ESC " + std::string(bytes.substr(start + 1, i - start));
  const int n = std::max(1, parameters.front());
  const bool one = parameters.size() == 1;
  if (final == 'm') {
    for (int p : parameters) {
      if (!canvas.Sgr(p)) {
        throw ArtProblem(start, "SGR " + std::to_string(p) + " in \"" + shown + "\" has no colour of this reader");
      }
    }
  } else if (final == 'A' && one) {
    canvas.Up(n);
  } else if (final == 'B' && one) {
    canvas.Down(n);
  } else if (final == 'C' && one) {
    canvas.Right(n);
  } else if (final == 'D' && one) {
    canvas.Left(n);
  } else if (final == 's' && one && digits.empty()) {
    canvas.Save();
  } else if (final == 'u' && one && digits.empty()) {
    canvas.Restore();
  } else {
    throw ArtProblem(start, "\"" + shown + "\" is not taken: only colours, cursor moves within the line, "
                                "and save and restore");
  }
  return i + 1;
}

}  // namespace

ArtForm ArtFormOf(const std::string& file_name) {
  std::string lower = file_name;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.ends_with(".pcb") ? ArtForm::PcBoard : ArtForm::Ansi;
}

ImportedArt ImportArt(std::string_view bytes, ArtForm form, bool strict) {
  ImportedArt art;
  std::size_t length = bytes.size();
  art.sauce = ReadSauce(bytes, length);
  if (art.sauce && art.sauce->data_type == 1 && art.sauce->width > kScreenColumns) {
    throw ArtProblem(length, "the SAUCE record gives " + std::to_string(art.sauce->width) +
                                 " columns; this reader shows 80");
  }
  // Without a record, a Ctrl-Z still ends the art.
  length = std::min(length, bytes.substr(0, length).find('\x1A'));
  Canvas canvas(strict);
  for (std::size_t i = 0; i < length;) {
    const char c = bytes[i];
    if (c == '\r') {
      canvas.CarriageReturn();
      ++i;
    } else if (c == '\n') {
      canvas.LineFeed();
      ++i;
    } else if (c == kEscape && form == ArtForm::Ansi) {
      if (i + 1 >= length || bytes[i + 1] != '[') {
        throw ArtProblem(i, "an escape not followed by \"[\" is not taken");
      }
      i = Sequence(bytes.substr(0, length), i, canvas);
    } else if (c == '\x07' || c == '\x08' || c == kEscape) {
      throw ArtProblem(i, "byte " + Hex(static_cast<unsigned char>(c)) + " acts instead of showing");
    } else if (form == ArtForm::PcBoard && c == '@' && i + 3 < length && bytes[i + 1] == 'X' &&
               HexValue(bytes[i + 2]) >= 0 && HexValue(bytes[i + 3]) >= 0) {
      canvas.SetColours(HexValue(bytes[i + 3]), HexValue(bytes[i + 2]));
      i += 4;
    } else if (form == ArtForm::PcBoard && c == '@' && i + 1 < length && bytes[i + 1] == 'X') {
      throw ArtProblem(i, "a colour code needs two upper-case hex digits after \"@X\"");
    } else {
      canvas.Put(static_cast<unsigned char>(c), i);
      ++i;
    }
  }
  if (art.sauce && art.sauce->data_type == 1) canvas.Grow(art.sauce->lines);
  art.cells = canvas.Take();
  art.warnings = canvas.Warnings();
  return art;
}

std::string CellsToSource(const SectionCells& cells) {
  std::string out;
  for (const std::string& line : CellsToCodedLines(cells)) out += EncodeSourceLine(line) + "\n";
  return out;
}

}  // namespace kelmar
