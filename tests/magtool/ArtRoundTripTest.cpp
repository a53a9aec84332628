// Art out and back: a section exported as ANSI or PCBoard art and imported
// again gives back its cells, for every section of the sample issue and for
// cells of every glyph in every colour; what import refuses, it refuses at
// its byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "magtool/ArtImport.h"
#include "magtool/SectionExport.h"
#include "magtool/SourceText.h"

namespace kelmar {
namespace {

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Where two pictures of cells differ first, or "" when they are the same.
std::string Difference(const SectionCells& a, const SectionCells& b) {
  const SectionCells x = WithoutBlankRowsBelow(a), y = WithoutBlankRowsBelow(b);
  if (x.rows != y.rows) return std::to_string(x.rows) + " rows against " + std::to_string(y.rows);
  for (int row = 1; row <= x.rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell p = x.At(column, row), q = y.At(column, row);
      if (p != q) {
        return "row " + std::to_string(row) + " column " + std::to_string(column) + ": " + std::to_string(p.glyph) +
               "/" + std::to_string(p.attribute) + " against " + std::to_string(q.glyph) + "/" +
               std::to_string(q.attribute);
      }
    }
  }
  return "";
}

// Every glyph that can stand in a cell, in all 128 colours, changing colour
// at every cell; "@" kept apart, as the renderer pairs it with its neighbour.
SectionCells EveryGlyphInEveryColour() {
  SectionCells cells;
  for (int attribute = 0, glyph = 0; attribute < 128 || glyph < 256; ++attribute, ++glyph) {
    const auto g = static_cast<std::uint8_t>(glyph % 256);
    if (g == 0x07 || g == 0x08 || g == 0x0A || g == 0x0D || g == 0x1A || g == 0x1B || g == '@') continue;
    cells.cells.push_back(Cell{g, static_cast<std::uint8_t>(attribute % 128)});
  }
  for (const char c : std::string("a@b @@ mail@example.org")) cells.cells.push_back(Cell{static_cast<std::uint8_t>(c), 0x1E});
  cells.cells.resize((cells.cells.size() + kScreenColumns - 1) / kScreenColumns * kScreenColumns, Cell{});
  cells.rows = static_cast<int>(cells.cells.size()) / kScreenColumns;
  return cells;
}

TEST(ArtRoundTrip, EverySampleSectionComesBackThroughAnsiAndPcBoard) {
  const std::string magazine = ReadFile(KELMAR_MAGAZINE_FILE);
  const std::vector<std::string> markers = SectionMarkers(magazine);
  ASSERT_GE(markers.size(), 14u);
  for (const std::string& marker : markers) {
    const SectionCells cells = TallSectionCells(*SectionLines(magazine, marker));
    EXPECT_EQ(Difference(ImportArt(CellsToAnsi(cells, marker), ArtForm::kAnsi, true).Cells(), cells), "") << marker;
    EXPECT_EQ(Difference(ImportArt(CellsToPcb(cells), ArtForm::kPcBoard, true).Cells(), cells), "") << marker;
    // The imported source, drawn by the reader, gives the same cells again.
    EXPECT_EQ(ArtToSource(ImportArt(CellsToAnsi(cells, marker), ArtForm::kAnsi, true)), CellsToSource(cells)) << marker;
    std::vector<std::string> lines = DecodeSourceLines(CellsToSource(cells), marker);
    EXPECT_EQ(Difference(TallSectionCells(lines), cells), "") << marker;
  }
}

TEST(ArtRoundTrip, EveryGlyphInEveryColourComesBack) {
  const SectionCells cells = EveryGlyphInEveryColour();
  const ImportedArt ansi = ImportArt(CellsToAnsi(cells, "all"), ArtForm::kAnsi, true);
  EXPECT_EQ(Difference(ansi.Cells(), cells), "");
  ASSERT_TRUE(ansi.sauce);
  EXPECT_EQ(ansi.sauce->width, 80);
  EXPECT_EQ(ansi.sauce->lines, cells.rows);
  EXPECT_EQ(ansi.sauce->flags, 0x0C);  // 9-pixel letters, legacy aspect
  EXPECT_EQ(ansi.sauce->font, "IBM VGA");
  EXPECT_EQ(Difference(ImportArt(CellsToPcb(cells), ArtForm::kPcBoard, true).Cells(), cells), "");
  // The source form has no 00h (it shows as a space, and becomes one).
  SectionCells without_nul = cells;
  for (Cell& cell : without_nul.cells) {
    if (cell.glyph == 0) cell.glyph = ' ';
  }
  EXPECT_EQ(Difference(TallSectionCells(DecodeSourceLines(CellsToSource(cells), "all")), without_nul), "");
}

TEST(ArtImport, ReadsColoursMovesAndTheSauceRecord) {
  std::string art = "\x1B[1;33;44mA\x1B[0mB\x1B[3CC\x1B[s\r\nD\x1B[u\x1B[1AE\x1B[92;41mF\x1B[39mG\x1B[49mH";
  Sauce sauce;
  sauce.title = "Logo";
  sauce.author = "Quill";
  sauce.group = "KLM";
  sauce.date = "19950601";
  sauce.lines = 3;
  sauce.flags = 0x01;
  sauce.font = "IBM VGA";
  art += WriteSauce(sauce, static_cast<std::uint32_t>(art.size()));
  const ImportedArt imported = ImportArt(art, ArtForm::kAnsi, false);
  ASSERT_EQ(imported.rows, 3);  // the record's line count
  const SectionCells cells = imported.Cells();
  EXPECT_EQ(cells.At(1, 1), (Cell{'A', 0x1E}));
  EXPECT_EQ(cells.At(2, 1), (Cell{'B', 0x07}));
  EXPECT_EQ(cells.At(6, 1), (Cell{'C', 0x07}));
  EXPECT_EQ(cells.At(1, 2), (Cell{'D', 0x07}));
  EXPECT_EQ(cells.At(7, 1), (Cell{'E', 0x07}));  // restored, then up a row
  EXPECT_EQ(cells.At(8, 1), (Cell{'F', 0x4A}));
  EXPECT_EQ(cells.At(9, 1), (Cell{'G', 0x47}));
  EXPECT_EQ(cells.At(10, 1), (Cell{'H', 0x07}));
  EXPECT_EQ(ImportArt("\x1B[0000031mx", ArtForm::kAnsi, false).Cells().At(1, 1), (Cell{'x', 0x04}));  // red
  ASSERT_TRUE(imported.sauce);
  EXPECT_EQ(DescribeSauce(*imported.sauce),
            "title \"Logo\", author \"Quill\", group \"KLM\", date 1995-06-01, 80 columns, iCE colours, font \"IBM VGA\"");
}

// A record with comment lines: "COMNT" and 64 bytes a line stand between
// the art (and its Ctrl-Z, which some editors leave out) and the record.
// None of it is art.
TEST(ArtImport, LeavesTheSauceCommentBlockOutOfTheArt) {
  const std::string art = "\x1B[1;33mAB\r\n\x1B[0;36mCD";
  Sauce sauce;
  sauce.title = "Logo";
  sauce.lines = 2;
  const std::string plain = art + WriteSauce(sauce, static_cast<std::uint32_t>(art.size()));
  const struct {
    int lines;
    bool ctrl_z;
  } cases[] = {{1, true}, {3, false}};
  for (const auto& c : cases) {
    std::string record = WriteSauce(sauce, static_cast<std::uint32_t>(art.size())).substr(1);  // no Ctrl-Z
    record[104] = static_cast<char>(c.lines);
    std::string comments = "COMNT";
    for (int line = 1; line <= c.lines; ++line) {
      std::string text = "Comment line " + std::to_string(line) + ", drawn for the issue";
      text.resize(64, ' ');
      comments += text;
    }
    const std::string file = art + (c.ctrl_z ? "\x1A" : "") + comments + record;
    const std::string name = std::to_string(c.lines) + " lines" + (c.ctrl_z ? " after a Ctrl-Z" : ", no Ctrl-Z");
    std::size_t length = 0;
    ASSERT_TRUE(ReadSauce(file, length)) << name;
    EXPECT_EQ(length, art.size()) << name;
    EXPECT_EQ(Difference(ImportArt(file, ArtForm::kAnsi, true).Cells(), ImportArt(plain, ArtForm::kAnsi, true).Cells()), "")
        << name;
  }
}

TEST(ArtImport, BlinkBackgroundsAreMappedWithAWarningPerRowOrRefused) {
  const std::string art = "\x1B[5;41mab\r\n\x1B[0;103mc\r\n\x1B[0md";
  const ImportedArt imported = ImportArt(art, ArtForm::kAnsi, false);
  EXPECT_EQ(imported.Cells().At(1, 1), (Cell{'a', 0x47}));
  EXPECT_EQ(imported.Cells().At(1, 2), (Cell{'c', 0x67}));
  EXPECT_EQ(imported.warnings, (std::vector<std::string>{"row 1: background 12 (blink or iCE colours) shown as 4",
                                                         "row 2: background 14 (blink or iCE colours) shown as 6"}));
  try {
    ImportArt(art, ArtForm::kAnsi, true);
    ADD_FAILURE() << "strict import took a blink background";
  } catch (const ArtProblem& problem) {
    EXPECT_EQ(problem.Offset(), 7u);
  }
  EXPECT_EQ(ImportArt("@X9Fa@XC1b", ArtForm::kPcBoard, false).warnings.size(), 1u);
}

TEST(ArtImport, RefusesWhatThisReaderCannotShowAtItsByte) {
  const struct {
    const char* art;
    std::size_t offset;
    const char* message;
  } rows[] = {
      {"ab\x1B[2J", 2, "\"\\x1B[2J\" is not taken: only colours, cursor moves within the line, and save and restore"},
      {"\x1B[10;5H", 0, "\"\\x1B[10;5H\" is not taken: only colours, cursor moves within the line, and save and restore"},
      {"x\x1B[4m", 1, "SGR 4 in \"\\x1B[4m\" has no colour of this reader"},
      {"x\x1B[38;5;200m", 1, "SGR 38 in \"\\x1B[38;5;200m\" has no colour of this reader"},
      // The final byte of a sequence refused is shown in hex when it would act.
      {"\x1B[1\x07", 0, "\"\\x1B[1\\x07\" is not taken: only colours, cursor moves within the line, and save and restore"},
      {"\x1B[2\x1B[m", 0, "\"\\x1B[2\\x1B\" is not taken: only colours, cursor moves within the line, and save and restore"},
      {"\x1B[3\x9B", 0, "\"\\x1B[3\\x9B\" is not taken: only colours, cursor moves within the line, and save and restore"},
      {"xy\x1B" "7", 2, "an escape not followed by \"[\" is not taken"},
      {"\x1B[1", 0, "an escape sequence cut off by the end of the file"},
      {"bell\x07", 4, "byte 07h acts instead of showing"},
  };
  for (const auto& row : rows) {
    try {
      ImportArt(row.art, ArtForm::kAnsi, false);
      ADD_FAILURE() << row.message;
    } catch (const ArtProblem& problem) {
      EXPECT_EQ(problem.Offset(), row.offset) << row.message;
      EXPECT_STREQ(problem.what(), row.message);
    }
  }
}

}  // namespace
}  // namespace kelmar
