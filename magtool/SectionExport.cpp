/*
 * Turns a grid of 80-column text cells into raw bytes, UTF-8, ANSI sequences, colour-coded lines
 * or a web page. Each writer walks the rows from the top and keeps its state in locals, so the
 * writers can be called in any order. The ANSI and colour-code writers stop at the last used cell
 * of a row, found by UsedWidth, and write a colour only where it changes. The PCBoard form is
 * joined from the coded lines, so an ExportProblem thrown for those passes through it too.
 */
#include "magtool/SectionExport.h"

#include <bitset>
#include <cstdio>

#include "platform/Cp437.h"
#include "platform/Dac.h"
#include "platform/Utf8Decoder.h"
#include "magtool/HtmlText.h"
#include "magtool/PageFont.h"
#include "magtool/Sauce.h"
#include "magtool/SourceText.h"

namespace kelmar {

namespace {

constexpr Cell kBlank{};
constexpr std::uint8_t kEscape = 0x1B;

// The cells of a row up to its last one that is not a blank in light grey
// on black, which every row starts as.
int UsedWidth(const SectionCells& cells, int row) {
  // The comparison takes in the attribute, so a space on a coloured background counts as used and
  // is kept. A row of blanks alone gives 0.
  int width = kScreenColumns;
  while (width > 0 && cells.At(width, row) == kBlank) --width;
  return width;
}

char HexDigit(int value) { return "0123456789ABCDEF"[value & 15]; }

// The background digit comes first: yellow on blue, attribute 1Eh, gives "@X1E".
std::string Code(std::uint8_t attribute) {
  return std::string("@X") + HexDigit(BackgroundOf(attribute)) + HexDigit(ForegroundOf(attribute));
}

// The ANSI number of each PC colour: ANSI has red, green, yellow first.
constexpr int kAnsiColourOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The leading 0 clears a bold left by the cell before, since no code here turns bold off by
// itself. Attribute 1Eh has foreground 14, so it gets "1;" and 14 & 7 = 6, which maps to 3;
// background 1 maps to 4: ESC "[0;1;33;44m". The background indexes the table unmasked and must
// stay within 0 to 7.
std::string Sgr(std::uint8_t attribute) {
  const int foreground = ForegroundOf(attribute);
  std::string out = "\x1B[0;";
  if (foreground >= 8) out += "1;";
  out += '3';
  out += std::to_string(kAnsiColourOfPc[foreground & 7]);
  out += ";4";
  out += std::to_string(kAnsiColourOfPc[BackgroundOf(attribute)]);
  out += 'm';
  return out;
}

std::string Utf8(char32_t c) {
  char buffer[4];
  return std::string(buffer, AppendUtf8(buffer, c));
}

std::string HtmlColour(int colour) {
  const Rgb888 rgb = To8bit(Dac().TextColour(colour));
  // Exactly "#", six digits and the closing NUL.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
  return buffer;
}

}  // namespace

std::string CellsToBin(const SectionCells& cells) {
  std::string out;
  out.reserve(cells.cells.size() * 2);
  for (const Cell& cell : cells.cells) {
    out += static_cast<char>(cell.glyph);
    out += static_cast<char>(cell.attribute);
  }
  return out;
}

std::string CellsToUtf8(const SectionCells& cells) {
  std::string out;
  for (int row = 1; row <= cells.rows; ++row) {
    std::string line;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const std::uint8_t glyph = cells.At(column, row).glyph;
      line += glyph == 0 ? std::string(" ") : Utf8(kCp437ToUnicode[glyph]);
    }
    // In a row of spaces alone the search gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased and only its LF remains.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string CellsToAnsi(const SectionCells& cells, const std::string& title) {
  std::string out;
  // No attribute equals -1, so the first cell written always gets its colour sequence. The value
  // then carries across rows, as a terminal's colour does.
  int current = -1;
  for (int row = 1; row <= cells.rows; ++row) {
    const int width = UsedWidth(cells, row);
    for (int column = 1; column <= width; ++column) {
      const Cell cell = cells.At(column, row);
      if (cell.glyph == kEscape) {
        throw ExportProblem(row, column, "the glyph of byte 1Bh (\u2190) has no form in ANSI art");
      }
      if (cell.attribute != current) out += Sgr(cell.attribute);
      current = cell.attribute;
      out += static_cast<char>(cell.glyph);
    }
    // A row of 80 cells has already moved the cursor on by wrapping, and a CR LF would add an
    // empty row. The last row needs none.
    if (width < kScreenColumns && row < cells.rows) out += "\r\n";
  }
  out += "\x1B[0m";
  Sauce sauce;
  sauce.title = title;
  // Past 16 bits, 0 ("not given": readers, our import too, count the rows) rather than a wrapped wrong count.
  sauce.lines = cells.rows <= 0xFFFF ? static_cast<std::uint16_t>(cells.rows) : 0;
  sauce.flags = kNinePixelsLegacyAspect;
  sauce.font = "IBM VGA";
  // The size handed over is that of the art alone, with the closing reset but without the record.
  return out + WriteSauce(sauce, static_cast<std::uint32_t>(out.size()));
}

std::vector<std::string> CellsToCodedLines(const SectionCells& cells) {
  std::vector<std::string> lines;
  for (int row = 1; row <= cells.rows; ++row) {
    std::string line;
    // Starts anew on each row, because the reader draws each line from light grey on black. An "A"
    // in 07h followed by a "B" in 1Eh becomes "A@X1EB".
    std::uint8_t current = kBlank.attribute;
    const int width = UsedWidth(cells, row);
    for (int column = 1; column <= width; ++column) {
      const Cell cell = cells.At(column, row);
      if (cell.attribute != current) line += Code(cell.attribute);
      current = cell.attribute;
      line += static_cast<char>(cell.glyph);
      // An "@" in the last used column has no partner to write, so only an earlier one goes on to
      // the pair check.
      if (cell.glyph != '@' || column == width) continue;
      // The renderer writes "@" and the character after it as a pair.
      const Cell next = cells.At(column + 1, row);
      if (next.glyph == 'X' || next.attribute != cell.attribute) {
        throw ExportProblem(row, column, "an \"@\" before an \"X\" or a change of colour has no form in colour codes");
      }
      // The partner goes out here and its column is skipped, so it is not tested as the start of
      // another pair. For "@@X" in one colour the first two form the pair and the "X" follows as
      // plain text, whereas "@X" alone is refused.
      line += static_cast<char>(next.glyph);
      ++column;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// CellsToCodedLines refuses a glyph "@" before an "X", so a line that starts with "@X" starts with
// a real colour code. Any other line, an empty one included, gets "@X07" in front, or it would
// take on the colour that the line above ended in.
std::string CellsToPcb(const SectionCells& cells) {
  const std::vector<std::string> lines = CellsToCodedLines(cells);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    // PCBoard colours carry from line to line; the reader's start anew.
    if (!lines[i].starts_with("@X")) out += Code(kBlank.attribute);
    out += lines[i];
    if (UsedWidth(cells, row) < kScreenColumns && row < cells.rows) out += "\r\n";
  }
  return out;
}

std::string CellsToHtml(const SectionCells& cells, const std::string& title) {
  // The page carries the font, cut down to the glyphs it shows.
  std::bitset<256> used;
  // Cells of 00h are written as spaces, so the font needs the space even if no cell holds one.
  used.set(' ');
  for (const Cell& cell : cells.cells) used.set(cell.glyph);
  std::vector<char32_t> shown;
  for (std::size_t glyph = 0; glyph < used.size(); ++glyph) {
    if (used[glyph]) shown.push_back(kCp437ToUnicode[glyph]);
  }
  // The font's cells are 9x16 dots at 16 pixels, its ascent and descent
  // the whole 16: with lines of 16 pixels and no spacing, kerning or
  // ligatures, each cell's background meets its neighbours' on all sides.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlEscaped(title) +
      "</title>\n" + PageFontNotice() + "<style>\n" + PageFontFace(shown) +
      "body { background: #000; margin: 1em; }\n"
      "pre { font-family: \"" + kPageFontFamily + "\", \"Px437 IBM VGA 9x16\", \"Px IBM VGA9\", "
      "\"Perfect DOS VGA 437\", \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; "
      "font-size: 16px; line-height: 16px; letter-spacing: 0; font-kerning: none; font-variant-ligatures: none; "
      "margin: 0; }\n";
  for (int colour = 0; colour < 16; ++colour) {
    out += ".f" + std::string(1, HexDigit(colour)) + " { color: " + HtmlColour(colour) + "; }\n";
  }
  // Eight classes are enough, as backgrounds run from 0 to 7. The spans below build their class
  // names with the same HexDigit, which keeps the upper-case letters matching.
  for (int colour = 0; colour < 8; ++colour) {
    out += ".b" + std::string(1, HexDigit(colour)) + " { background: " + HtmlColour(colour) + "; }\n";
  }
  out += "</style>\n</head>\n<body>\n<pre>";
  for (int row = 1; row <= cells.rows; ++row) {
    int column = 1;
    while (column <= kScreenColumns) {
      const std::uint8_t attribute = cells.At(column, row).attribute;
      std::string run;
      // Gathers the longest run of one attribute into a single span. The first cell always
      // matches, so the outer loop moves on each time. Trailing blanks are kept: 5 cells of 07h
      // and 75 of 1Eh give the spans "f7 b0" and "fE b1".
      for (; column <= kScreenColumns && cells.At(column, row).attribute == attribute; ++column) {
        const std::uint8_t glyph = cells.At(column, row).glyph;
        run += glyph == 0 ? std::string(" ") : Utf8(kCp437ToUnicode[glyph]);
      }
      out += "<span class=\"f" + std::string(1, HexDigit(ForegroundOf(attribute))) + " b" +
             std::string(1, HexDigit(BackgroundOf(attribute))) + "\">" + HtmlEscaped(run) + "</span>";
    }
    out += "\n";
  }
  return out + "</pre>\n</body>\n</html>\n";
}

// Works on its own copy. Blank rows between used ones stay, and a section of blanks alone ends
// with no rows and no cells.
SectionCells WithoutBlankRowsBelow(SectionCells cells) {
  while (cells.rows > 0 && UsedWidth(cells, cells.rows) == 0) --cells.rows;
  // Keeps the vector at rows * 80 cells, which CellsToBin relies on, as it writes the whole vector
  // without looking at the row count.
  cells.cells.resize(static_cast<std::size_t>(cells.rows) * kScreenColumns);
  return cells;
}

}  // namespace kelmar
