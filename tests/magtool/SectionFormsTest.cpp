// The export forms that no other program checks: the web page, the plain
// text, the raw cells, the pictures and the SAUCE record, each against what
// it must hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dac.h"
#include "vga/TextModeRenderer.h"
#include "vga/VgaFontFile.h"
#include "magtool/SectionExport.h"
#include "magtool/Sauce.h"
#include "magtool/SectionPicture.h"
#include "tests/support/TempDirectory.h"

namespace fs = std::filesystem;

namespace kelmar {
namespace {

// Two rows: a yellow-on-blue title with characters that mean something in
// HTML, a block, and trailing spaces; then bright white on red.
const std::vector<std::string> kLines = {"@X1E<Tom & \"Jerry\">\xDB  @X07  ", "@X4Fbright"};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Picture Decode(const std::string& png) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

TEST(SectionForms, TheWebPageHoldsTheTextInVgaColoursAndNoScript) {
  const std::string page = CellsToHtml(TallSectionCells(kLines), "=title=");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<title>=title=</title>"), std::string::npos);
  // The font comes with the page, with its licence, first of the families;
  // lines and letters set so that the cells touch.
  EXPECT_NE(page.find("@font-face { font-family: \"kelmar VGA\"; src: url(\"data:font/ttf;base64,"), std::string::npos);
  EXPECT_NE(page.find("Creative Commons Attribution-ShareAlike 4.0"), std::string::npos);
  EXPECT_NE(page.find("pre { font-family: \"kelmar VGA\", "), std::string::npos);
  for (const char* rule : {"font-size: 16px;", "line-height: 16px;", "letter-spacing: 0;"}) {
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
  }
  // The text as text, escaped, in a span of its colours; the block as U+2588.
  EXPECT_NE(page.find("class=\"fE b1\">&lt;Tom &amp; &quot;Jerry&quot;&gt;\xE2\x96\x88"), std::string::npos) << page;
  EXPECT_NE(page.find("class=\"fF b4\">bright"), std::string::npos);
  // The classes give the VGA's own colours.
  for (const char* rule : {".fE { color: #ffff55; }", ".b1 { background: #0000aa; }", ".fF { color: #ffffff; }",
                           ".b4 { background: #aa0000; }"}) {
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
  }
}

// A browser with no font of the system's (fontconfig given none) has only
// the font the page carries: it must draw the page as the window draws the
// cells, blocks and shades meeting, dot for dot.
TEST(SectionForms, ABrowserWithNoFontsOfItsOwnDrawsThePageAsThePicture) {
  if (std::string(KELMAR_CHROMIUM).empty()) GTEST_SKIP() << "no chromium to draw the page";
  testing::TempDirectory dir;
  const std::vector<std::string> lines = {
      "@X1E\xB0\xB1\xB2\xDB\xDC\xDF\xDD\xDE Tom & Jerry @X4F\xDB\xDB\xB2\xB2\xB1\xB1\xB0\xB0",
      "@X1E\xB0\xB1\xB2\xDB\xDC\xDF\xDD\xDE Tom & Jerry @X4F\xDB\xDB\xB2\xB2\xB1\xB1\xB0\xB0",
      "@X07\xC9\xCD\xCD\xBB\xC4\xC5\xB3 @X0Agreen \x01\x03",
  };
  const SectionCells cells = TallSectionCells(lines);
  testing::WriteFile("page.html", CellsToHtml(cells, "=page="));
  testing::WriteFile("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + (dir.Path() / "cache").string() +
                                       "</cachedir></fontconfig>\n");
  const fs::path shot = dir.Path() / "shot.png";
  const std::string command = "FONTCONFIG_FILE=" + (dir.Path() / "fonts.conf").string() + " " + KELMAR_CHROMIUM +
                              " --headless=new --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1"
                              " --user-data-dir=" + (dir.Path() / "profile").string() +
                              " --window-size=800,600 --screenshot=" + shot.string() + " file://" +
                              (dir.Path() / "page.html").string() + " >/dev/null 2>&1";
  const Picture picture = Decode(CellsToPng(cells, false));
  // The dots of the page (past its margin of 16 pixels) unlike the picture.
  const auto differing = [&](const Picture& page) {
    int differ = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
        const std::size_t shown = (static_cast<std::size_t>(y + 16) * page.width + x + 16) * 3;
        if (!std::equal(picture.rgb.begin() + at, picture.rgb.begin() + at + 3, page.rgb.begin() + shown)) ++differ;
      }
    }
    return differ;
  };
  // Chromium takes the picture at the page's load, which does not wait for
  // the font to be decoded: on a busy machine the text may not show yet.
  // The page is drawn again until it shows, a few times at most; a page
  // whose font is never taken never matches.
  int differ = -1;
  for (int attempt = 0; attempt < 8 && differ != 0; ++attempt) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Picture page = Decode(testing::ReadFile(shot));
    ASSERT_GE(page.width, 16 + picture.width);
    ASSERT_GE(page.height, 16 + picture.height);
    differ = differing(page);
  }
  EXPECT_EQ(differ, 0) << "of " << picture.width * picture.height << " dots";
}

TEST(SectionForms, PlainTextAndRawCells) {
  const SectionCells cells = TallSectionCells(kLines);
  EXPECT_EQ(CellsToUtf8(cells), "<Tom & \"Jerry\">\xE2\x96\x88\nbright\n");
  const std::string bin = CellsToBin(cells);
  ASSERT_EQ(bin.size(), static_cast<std::size_t>(cells.rows) * 160);
  EXPECT_EQ(bin.substr(0, 4), std::string("<\x1E" "T\x1E", 4));
  EXPECT_EQ(bin.substr(160, 2), std::string("b\x4F", 2));
  for (int i = 0; i < cells.rows * kScreenColumns; ++i) {
    EXPECT_EQ(static_cast<std::uint8_t>(bin[2 * i]), cells.cells[i].glyph) << i;
    EXPECT_EQ(static_cast<std::uint8_t>(bin[2 * i + 1]), cells.cells[i].attribute) << i;
  }
}

// The window's pictures of the cells' screens of 25 rows, one under
// another, cut at `height` pixels.
std::vector<std::uint8_t> WindowScreens(const SectionCells& cells, int height) {
  const VgaFont font = LoadVgaFont();
  const Dac dac;
  std::vector<std::uint8_t> rgb;
  for (int first = 0; first == 0 || first < cells.rows; first += kScreenRows) {
    TextScreen screen;
    for (int i = 0; i < 16; ++i) screen.colours[static_cast<std::size_t>(i)] = To8bit(dac.TextColour(i));
    const int rows = std::clamp(cells.rows - first, 0, kScreenRows);
    std::copy_n(cells.cells.begin() + first * kScreenColumns, rows * kScreenColumns, screen.cells.begin());
    const std::vector<std::uint8_t> picture = RenderTextMode(screen, false, font);
    rgb.insert(rgb.end(), picture.begin(), picture.end());
  }
  rgb.resize(static_cast<std::size_t>(height) * kVgaWidth * 3);
  return rgb;
}

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    lines.push_back("@X" + std::string(1, "0123456789ABCDEF"[n % 8]) + "F" + std::to_string(n) + " \xB0\xB1\xB2");
  }
  return lines;
}

TEST(SectionForms, APictureIsTheWindowsScreensOneUnderAnotherAndTheCrtShapeStretchesIt) {
  const struct {
    const char* name;
    SectionCells cells;
    int height;  // pixels, flat
  } cases[] = {
      {"the pager's first page", FirstPageCells(kLines), kVgaHeight},
      // Three screens, the last part-filled: each drawn in its place.
      {"a section of 60 rows", TallSectionCells(NumberedLines(60)), 60 * kCellHeight},
      // One blank screen, so that every section has a picture.
      {"an empty section", TallSectionCells({}), kVgaHeight},
  };
  const std::size_t stride = static_cast<std::size_t>(kVgaWidth) * 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> window = WindowScreens(c.cells, c.height);
    const Picture flat = Decode(CellsToPng(c.cells, false));
    EXPECT_EQ(flat.width, kVgaWidth);
    EXPECT_EQ(flat.height, c.height);
    EXPECT_TRUE(flat.rgb == window) << "the picture is not the window's";

    // 400 lines over the 540 of a 4:3 tube, each the nearest line.
    const Picture crt = Decode(CellsToPng(c.cells, true));
    EXPECT_EQ(crt.width, kVgaWidth);
    ASSERT_EQ(crt.height, c.height * 540 / kVgaHeight);
    for (int y = 0; y < crt.height; ++y) {
      const int from = y * kVgaHeight / 540;
      ASSERT_TRUE(std::equal(crt.rgb.begin() + y * stride, crt.rgb.begin() + (y + 1) * stride,
                             window.begin() + from * stride))
          << "line " << y;
    }
  }
}

TEST(SectionForms, TheSauceGivesTheRowCountOrNoneWhereSixteenBitsCannotHoldIt) {
  const struct {
    int rows;
    std::uint16_t lines;
  } cases[] = {{65535, 65535}, {65536, 0}, {70000, 0}};
  for (const auto& c : cases) {
    SectionCells cells;
    cells.rows = c.rows;
    cells.cells.assign(static_cast<std::size_t>(c.rows) * kScreenColumns, Cell{});
    std::size_t content = 0;
    const std::optional<Sauce> sauce = ReadSauce(CellsToAnsi(cells, "=Tall="), content);
    ASSERT_TRUE(sauce) << c.rows;
    EXPECT_EQ(sauce->lines, c.lines) << c.rows;
  }
}

// The program's run: status, standard error, and the output file if any.
struct Exported {
  int status = -1;
  std::string error;
  std::optional<std::string> file;
};

// AddressSanitizer reserves more address space than any limit (GCC says so
// by __SANITIZE_ADDRESS__, clang by __has_feature).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELMAR_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KELMAR_ADDRESS_SANITIZER)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
// Far below a whole picture of the tall section (276 MB of pixels), far
// above its cells, its PNG bytes and one screen.
constexpr rlim_t kAddressSpace = rlim_t{100} << 20;

Exported RunExport(const fs::path& dir, const std::vector<std::string>& arguments) {
  const fs::path out = dir / "out.png", error = dir / "stderr";
  fs::remove(out);
  std::vector<std::string> argv = {KELMAR_MAGTOOL, "export"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.insert(argv.end(), {"--to", "png", "-o", out.string()});
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    const rlimit limit{kAddressSpace, kAddressSpace};
    if (!kSanitized) ::setrlimit(RLIMIT_AS, &limit);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Exported run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.error = testing::ReadFile(error);
  if (fs::exists(out)) run.file = testing::ReadFile(out);
  return run;
}

// Width and height from the header of PNG bytes.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& png) {
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<std::uint8_t>(png[i]);
    return value;
  };
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
  return {word(16), word(20)};
}

TEST(SectionForms, TallSectionsArePicturedInAScreensMemoryOrRefusedWithNothingWritten) {
  testing::TempDirectory dir;
  // Line 2 opens =Over=, so its row n is the magazine's line n + 2.
  std::string magazine = "header\r\n=Over=\r\n";
  for (int n = 0; n < 62501; ++n) magazine += "x\r\n";
  magazine += "=End=\r\n=Tall=\r\n";
  for (const std::string& line : NumberedLines(8000)) magazine += line + "\r\n";
  magazine += "=End=\r\n=Empty=\r\n=End=\r\n";
  const std::string path = (dir.Path() / "m.dat").string();
  testing::WriteFile(path, magazine);

  const struct {
    std::vector<std::string> arguments;
    std::uint32_t height;  // of the picture written, 0: refused
    std::string error;
  } cases[] = {
      {{path, "=Tall="}, 8000 * 16, ""},
      {{path, "=Tall=", "--crt"}, 8000 * 16 * 540 / 400, ""},
      {{path, "=Empty="}, 400, ""},
      {{path, "=Over="},
       0,
       path + ":62503:1: =Over= row 62501: a picture of 62501 rows is 1000016 pixels high, more than the 1000000 "
              "that PNG readers take (62500 rows at most)\n"},
      {{path, "=Over=", "--crt"},
       0,
       path + ":46299:1: =Over= row 46297: a picture of 62501 rows in the 4:3 shape is 1350021 pixels high, more "
              "than the 1000000 that PNG readers take (46296 rows at most)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1] + (c.arguments.size() > 2 ? " " + c.arguments[2] : ""));
    const Exported run = RunExport(dir.Path(), c.arguments);
    EXPECT_EQ(run.error, c.error);
    if (c.height == 0) {
      EXPECT_EQ(run.status, 1);
      EXPECT_FALSE(run.file) << "a refused picture left a file";
      continue;
    }
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(run.file);
    EXPECT_EQ(PngSize(*run.file), std::make_pair(std::uint32_t{kVgaWidth}, c.height));
  }
}

}  // namespace
}  // namespace kelmar
