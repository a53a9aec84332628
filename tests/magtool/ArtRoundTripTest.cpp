// Art out and back: a section exported as ANSI or PCBoard art and imported
// again gives back its cells, for every section of the sample issue and for
// cells of every glyph in every colour; what import refuses, it refuses at
// its byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "magtool/ArtImport.h"
#include "magtool/ArtSource.h"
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
    // The imported source, padded or not, drawn by the reader, gives the same cells again.
    for (const SourceUse use : {SourceUse::kArticle, SourceUse::kScreen}) {
      const ArtSource source = CellsToSource(cells, use);
      EXPECT_EQ(ArtToSource(ImportArt(CellsToAnsi(cells, marker), ArtForm::kAnsi, true), use).text, source.text)
          << marker;
      EXPECT_EQ(source.warnings, std::vector<std::string>{}) << marker;
      EXPECT_EQ(Difference(TallSectionCells(DecodeSourceLines(source.text, marker)), cells), "") << marker;
    }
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
  for (const SourceUse use : {SourceUse::kArticle, SourceUse::kScreen}) {
    EXPECT_EQ(Difference(TallSectionCells(DecodeSourceLines(CellsToSource(cells, use).text, "all")), without_nul), "");
  }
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

TEST(ArtImport, BlinkBackgroundsAreMappedWithOneWarningOrRefused) {
  const std::string art = "\x1B[5;41mab\r\n\x1B[0;103mc\r\n\x1B[0md\x1B[A\x1B[5;42me";
  const ImportedArt imported = ImportArt(art, ArtForm::kAnsi, false);
  EXPECT_EQ(imported.Cells().At(1, 1), (Cell{'a', 0x47}));
  EXPECT_EQ(imported.Cells().At(1, 2), (Cell{'c', 0x67}));
  // Row 2 drawn on twice is one place.
  EXPECT_EQ(imported.warnings, (std::vector<std::string>{
                                   "backgrounds 8-F (blink or iCE colours) shown as 0-7 on 2 rows: 1 and 2 (--strict "
                                   "refuses them)"}));
  try {
    ImportArt(art, ArtForm::kAnsi, true);
    ADD_FAILURE() << "strict import took a blink background";
  } catch (const ArtProblem& problem) {
    EXPECT_EQ(problem.Offset(), 7u);
  }
  EXPECT_EQ(ImportArt("@X9Fa@XC1b", ArtForm::kPcBoard, false).warnings.size(), 1u);
}

// What art tools write is taken, in the nearest colours where the reader
// has not the art's own; what cannot be art is refused at its byte, with a
// hint.
TEST(ArtImport, TakesWhatArtToolsWriteAndRefusesWhatCannotBeArtAtItsByte) {
  const std::string nearest = "256 or 24-bit colours shown in the nearest VGA colours on 1 cell: row 1 column 1";
  const std::string taken_sequences =
      " is not taken: only colours (SGR), cursor moves within the line (A B C D), save and restore (s u), and a "
      "clear or home (2J, H) before the first glyph are taken";
  const std::string no_sequence = " cannot end one; the file may be damaged, or be no ANSI art";
  const std::string extended = " is no colour: they take 5 and an entry 0-255, or 2 and red, green and blue 0-255";
  const struct {
    std::string art;
    std::vector<Cell> cells;  // taken: the first cells of row 1
    std::string warning;      // taken: the one warning, if any
    std::size_t offset = 0;   // refused: where, and why
    std::string message;
  } rows[] = {
      // The empty screen that most .ans files start by clearing.
      {"\x1B[2J\x1B[Hab", {{'a', 0x07}, {'b', 0x07}}, "", 0, ""},
      {"\r\n\x1B[0m\x1B[2J\x1B[1;1Hx", {{'x', 0x07}}, "", 0, ""},
      // 256 and 24-bit colours: the VGA's own exactly, the rest the nearest.
      {"\x1B[38;5;196mx", {{'x', 0x04}}, nearest, 0, ""},
      {"\x1B[38;5;9mx\x1B[0;1;38;5;1my", {{'x', 0x0C}, {'y', 0x0C}}, "", 0, ""},
      {"\x1B[38;2;170;0;0;48;2;0;0;170mx", {{'x', 0x14}}, "", 0, ""},
      {"\x1B[48;5;21m \x1B[0m ", {{' ', 0x17}, {' ', 0x07}}, nearest, 0, ""},
      {"\x1B[38;2;255;255;254m \x1B[48;2;90;90;90mx", {{' ', 0x0F}, {'x', 0x0F}},
       "256 or 24-bit colours shown in the nearest VGA colours on 1 cell: row 1 column 2", 0, ""},
      {"ab\x1B[2J", {}, "", 2, "\"\\x1B[2J\" clears the screen after the art has begun: import each screen of the art "
                               "as a piece of its own"},
      {"x\x1B[H", {}, "", 1, "\"\\x1B[H\" places the cursor after the art has begun: import each screen of the art as "
                             "a piece of its own"},
      {"\x1B[10;5H", {}, "", 0, "\"\\x1B[10;5H\"" + taken_sequences},
      {"\x1B[?7h", {}, "", 0, "\"\\x1B[?7h\"" + taken_sequences},
      {"x\x1B[38:5:9m", {}, "", 1,
       "\"\\x1B[38:5:9m\" is not taken: SGR takes numbers between \";\" (38;5;N, 38;2;R;G;B), not \":\" or other "
       "bytes"},
      {"x\x1B[4m", {}, "", 1,
       "SGR 4 in \"\\x1B[4m\" has no colour of this reader: only 0, 1, 5, 30-39, 40-49, 90-97, 100-107 and the 256 "
       "or 24-bit colours of 38 and 48 are taken"},
      {"x\x1B[38;5;300m", {}, "", 1, "SGR 38 or 48 in \"\\x1B[38;5;300m\"" + extended},
      {"x\x1B[48;3;1m", {}, "", 1, "SGR 38 or 48 in \"\\x1B[48;3;1m\"" + extended},
      {"x\x1B[38;2;1;2m", {}, "", 1,
       "SGR 38 or 48 in \"\\x1B[38;2;1;2m\" ends before its colour: they take 5 and an entry 0-255, or 2 and red, "
       "green and blue 0-255"},
      // The byte that cannot end a sequence is shown in hex when it would act.
      {"\x1B[1\x07", {}, "", 0, "\"\\x1B[1\\x07\" is no control sequence: byte 07h" + no_sequence},
      {"\x1B[2\x1B[m", {}, "", 0, "\"\\x1B[2\\x1B\" is no control sequence: byte 1Bh" + no_sequence},
      {"\x1B[3\x9B", {}, "", 0, "\"\\x1B[3\\x9B\" is no control sequence: byte 9Bh" + no_sequence},
      {"xy\x1B" "7", {}, "", 2,
       "an escape not followed by \"[\" is not taken: art is drawn by control sequences (ESC [) alone"},
      {"\x1B[1", {}, "", 0, "an escape sequence cut off by the end of the file; the file may be cut short"},
      {"bell\x07", {}, "", 4, "byte 07h acts instead of showing; take it out of the art"},
  };
  for (const auto& row : rows) {
    const std::string shown = EncodeSourceLine(row.art);
    try {
      const ImportedArt art = ImportArt(row.art, ArtForm::kAnsi, false);
      EXPECT_TRUE(row.message.empty()) << shown << " was taken";
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        EXPECT_EQ(art.Cells().At(static_cast<int>(i) + 1, 1), row.cells[i]) << shown << " cell " << i + 1;
      }
      EXPECT_EQ(art.warnings, row.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.warning})
          << shown;
    } catch (const ArtProblem& problem) {
      EXPECT_EQ(problem.Offset(), row.offset) << shown;
      EXPECT_EQ(problem.what(), row.message) << shown;
    }
  }
}

// Cells that the colour codes cannot say as they are take the nearest form
// that they can, with one warning; an article's rows are padded, a
// screen's written as drawn, and rows the check would find fault with are
// warned about.
TEST(ArtSource, FitsAtSignsPadsArticlesAndWarnsOfRowsTheCheckFaults) {
  const std::string padded_to_79 = "@X07" + std::string(72, ' ');
  const struct {
    std::string art;
    SourceUse use;
    std::string first_line;  // of the source, without its LF
    std::string warning;     // the one warning
  } rows[] = {
      {"\x1B[1;31mred", SourceUse::kScreen, "@X0Cred", ""},
      {"\x1B[1;31mred", SourceUse::kArticle, "@X0Cred@X07" + std::string(76, ' '), ""},
      {"\r\nx", SourceUse::kArticle, std::string(79, ' '), ""},
      // img2txt's "@": the next cell in its colours, an "X" after it an "x".
      {"a@Xb@\x1B[31mc\x1B[0m", SourceUse::kScreen, "a@xb@c",
       "an \"@\" is shown with the character after it, in its colours, and \"@X\" opens a colour code: the cell "
       "after an \"@\" takes its colours (an \"X\" there becomes \"x\") on 2 cells: row 1 column 3 and row 1 "
       "column 6"},
      // A blank after it that looks the same is no change; at the end of an
      // article's row the "@" pairs with the padding.
      {"\x1B[44m@\x1B[0;34;44m \x1B[0;1;37m@", SourceUse::kArticle,
       "@X17@ @X0F@ " + padded_to_79.substr(0, 4) + std::string(75, ' '), ""},
      {"\x1B[44m@", SourceUse::kArticle, "@X17@ @X07" + std::string(77, ' '),
       "an \"@\" is shown with the character after it, in its colours, and \"@X\" opens a colour code: the cell "
       "after an \"@\" takes its colours (an \"X\" there becomes \"x\") on 1 cell: row 1 column 2"},
      {std::string(80, 'w'), SourceUse::kArticle, std::string(80, 'w'),
       "text in column 80, where on the page's last row the pager scrolls the page, and on the menu's background "
       "the next row stays blank, on 1 row: 1; make the art 79 columns wide (img2txt -W 79, figlet -w 79, toilet "
       "-w 79)"},
  };
  for (const auto& row : rows) {
    const ArtSource source = ArtToSource(ImportArt(row.art, ArtForm::kAnsi, false), row.use);
    EXPECT_EQ(source.text.substr(0, source.text.find('\n')), row.first_line) << EncodeSourceLine(row.art);
    EXPECT_EQ(source.warnings, row.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.warning})
        << EncodeSourceLine(row.art);
  }
  // Colour changes at every cell take more than the 255 bytes a line keeps.
  std::string busy;
  for (int i = 0; i < 60; ++i) busy += "\x1B[3" + std::to_string(1 + i % 2) + "mx";
  const ArtSource source = ArtToSource(ImportArt(busy, ArtForm::kAnsi, false), SourceUse::kArticle);
  EXPECT_EQ(source.warnings, std::vector<std::string>{
                                 "more than the 255 bytes of text and colour codes that the reader keeps of a line, "
                                 "with the padding to column 79, on 1 row: 1; draw them with fewer changes of colour, "
                                 "or narrower (img2txt -W 40)"});
  // 46 cells that change colour at every one leave no room for the padding.
  const ArtSource near = ArtToSource(ImportArt(busy.substr(0, 46 * 6), ArtForm::kAnsi, false), SourceUse::kArticle);
  EXPECT_EQ(near.warnings.size(), 1u);
  EXPECT_EQ(ArtToSource(ImportArt(busy.substr(0, 46 * 6), ArtForm::kAnsi, false), SourceUse::kScreen).warnings,
            std::vector<std::string>{});
}

}  // namespace
}  // namespace kelmar
