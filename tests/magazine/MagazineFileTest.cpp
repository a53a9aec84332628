// The built magazine file holds what the reader asks for, in a form it reads
// as intended (the magazine tool's check: every section once with its end,
// colour codes it understands, lines that fit its line buffer and the
// screen, art that fits the rows it is drawn on), and its art joins up.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/MagazineFiles.h"
#include "magtool/MagazineCheck.h"

namespace kelmar {
namespace {

std::string ReadMagazine() {
  std::ifstream in(KELMAR_MAGAZINE_FILE, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text the reader reads: everything before the first Ctrl-Z.
std::string Text() {
  std::string bytes = ReadMagazine();
  return bytes.substr(0, bytes.find('\x1A'));
}

// The lines of the text, ended by CR LF or a lone CR as the reader ends them.
std::vector<std::string> Lines() {
  std::string text = Text();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t cr = std::min(text.find('\r', start), text.size());
    lines.push_back(text.substr(start, cr - start));
    start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

// A section's body lines: after the first line equal to the marker, up to the first "=End=".
std::vector<std::string> Body(const std::vector<std::string>& lines, const std::string& marker) {
  auto first = std::find(lines.begin(), lines.end(), marker);
  if (first == lines.end()) return {};
  auto end = std::find(first + 1, lines.end(), std::string(kEndMarker));
  return {first + 1, end};
}

// One screen cell as a line paints it: the glyph byte and its colour.
struct Cell {
  unsigned char glyph = ' ';
  int attribute = 0x07;
};

int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// The rows that a section's lines paint, from row 1 and column 1 (so that
// rows[r - 1][c - 1] is the cell at row r, column c); colours carry on from
// line to line as the painter keeps them.
std::vector<std::vector<Cell>> PaintedRows(const std::vector<std::string>& body) {
  std::vector<std::vector<Cell>> rows;
  int attribute = 0x07;
  for (const std::string& line : body) {
    std::vector<Cell>& row = rows.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line.compare(i, 2, "@X") == 0 && i + 3 < line.size()) {
        attribute = HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]);
        i += 4;
      } else {
        row.push_back({static_cast<unsigned char>(line[i++]), attribute});
      }
    }
  }
  return rows;
}

// The cell at row r, column c (from 1); a blank past a line's end.
Cell At(const std::vector<std::vector<Cell>>& rows, int r, int c) {
  if (r < 1 || r > static_cast<int>(rows.size())) return {};
  const std::vector<Cell>& row = rows[static_cast<std::size_t>(r - 1)];
  return c >= 1 && c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : Cell{};
}

TEST(MagazineFile, PassesTheCheckWithNothingToSay) {
  const std::string bytes = ReadMagazine();
  ASSERT_FALSE(bytes.empty()) << "no magazine at " << KELMAR_MAGAZINE_FILE;
  for (const Finding& finding : CheckMagazine(bytes, KELMAR_MAGAZINE_FILE)) ADD_FAILURE() << FormatFinding(finding);
}

TEST(MagazineFile, EndsEveryLineWithCrLf) {
  std::string text = Text();
  for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
    EXPECT_TRUE(i > 0 && text[i - 1] == '\r')
        << "LF without CR at byte " << i << ", line " << std::count(text.begin(), text.begin() + i, '\r') + 1;
  }
}

// Box drawing glyphs of code page 437.
constexpr unsigned char kVertical = 0xB3, kTopTee = 0xC2, kBottomTee = 0xC1;
constexpr unsigned char kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr unsigned char kDoubleVertical = 0xBA, kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB;
constexpr unsigned char kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC;

TEST(MagazineFile, GoodbyeExclamationMarkIsSolid) {
  // The "!" stands in columns 73 to 75; on row 4 all three are one shaded colour.
  auto rows = PaintedRows(Body(Lines(), kGoodbyeMarker));
  for (int c = 73; c <= 75; ++c) {
    EXPECT_EQ(At(rows, 4, c).glyph, 0xB2) << "column " << c;
    EXPECT_EQ(At(rows, 4, c).attribute, 0x6E) << "column " << c;
  }
}

TEST(MagazineFile, RatingBoxSeparatorsMeetTheFrame) {
  auto rows = PaintedRows(Body(Lines(), "=tv-edch="));
  ASSERT_GE(rows.size(), 3u);
  const int bottom = static_cast<int>(rows.size());
  const int middle = bottom - 1, top = bottom - 2;
  int separators = 0;
  for (int c = 1; c <= 80; ++c) {
    if (At(rows, middle, c).glyph != kVertical) continue;
    bool left = At(rows, top, c).glyph == kTopLeft;
    bool right = At(rows, top, c).glyph == kTopRight;
    if (!left && !right) ++separators;
    EXPECT_EQ(At(rows, top, c).glyph, left ? kTopLeft : right ? kTopRight : kTopTee) << "column " << c;
    EXPECT_EQ(At(rows, bottom, c).glyph, left ? kBottomLeft : right ? kBottomRight : kBottomTee)
        << "column " << c;
  }
  EXPECT_EQ(separators, 4);
}

TEST(MagazineFile, MenuBoxIsCentredOnTheTitles) {
  // The menu writes its titles in columns 52 to 76 of rows 12 to 20; the
  // box's inside runs from column 51 to 77, one column spare on each side.
  constexpr int kLeft = 50, kRight = 78, kTop = 10, kBottom = 22;
  auto rows = PaintedRows(Body(Lines(), kBackgroundMarker));
  EXPECT_EQ(At(rows, kTop, kLeft).glyph, kDoubleTopLeft);
  EXPECT_EQ(At(rows, kTop, kRight).glyph, kDoubleTopRight);
  EXPECT_EQ(At(rows, kBottom, kLeft).glyph, kDoubleBottomLeft);
  EXPECT_EQ(At(rows, kBottom, kRight).glyph, kDoubleBottomRight);
  for (int r = kTop + 1; r < kBottom; ++r) {
    EXPECT_EQ(At(rows, r, kLeft).glyph, kDoubleVertical) << "row " << r;
    EXPECT_EQ(At(rows, r, kRight).glyph, kDoubleVertical) << "row " << r;
    for (int c = kLeft + 1; c < kRight; ++c) {
      EXPECT_NE(At(rows, r, c).glyph, kDoubleVertical) << "row " << r << " column " << c;
    }
  }
}

}  // namespace
}  // namespace kelmar
