// The gallery page that `export --all --to html` writes as DIR/index.html:
// the contents as links to the pages written with it, each with its
// picture where one was exported before, written with the pages or not at
// all.
#include <string>
#include <vector>

#include "tests/magtool/MagtoolCommand.h"

namespace fs = std::filesystem;

namespace kelmar {
namespace {

std::string Magazine(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Twelve lines of contents: the entries given, QUIT, then entries whose
// sections the magazine lacks.
std::vector<std::string> Contents(std::vector<std::string> entries) {
  entries.push_back("QUIT|");
  for (int n = static_cast<int>(entries.size()); n < 12; ++n) entries.push_back("Gone|=gone" + std::to_string(n) + "=");
  return entries;
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One link of the page: where it leads, its picture, its text.
struct Link {
  std::string page, picture, title;
  friend bool operator==(const Link&, const Link&) = default;
};
std::ostream& operator<<(std::ostream& out, const Link& link) {
  return out << "{" << link.page << ", " << link.picture << ", " << link.title << "}";
}

std::string Attribute(const std::string& line, const std::string& name) {
  const std::size_t start = line.find(name + "=\"");
  if (start == std::string::npos) return "";
  const std::size_t from = start + name.size() + 2;
  return line.substr(from, line.find('"', from) - from);
}

std::vector<Link> Links(const std::string& page) {
  std::vector<Link> links;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("<li>")) continue;
    const std::size_t end = line.rfind("</a>");
    const std::size_t start = line.rfind('>', end) + 1;
    links.push_back({Attribute(line, "href"), Attribute(line, "src"), line.substr(start, end - start)});
  }
  return links;
}

class GalleryPage : public MagtoolCommand {};

TEST_F(GalleryPage, ListsTheCoverTheContentsAndTheGoodbyeWithThePicturesExportedBefore) {
  const std::vector<std::string> sections = {
      "=Cover=", "the cover", "=End=", "=Matrix=", "the menu's background", "=End=",
      "=tj=", "@X0Ecartoon", "=End=",
      // Named as the gallery is, so its page takes another name.
      "=index=", "an index", "=End=",
      "=intro8=", "the intro", "=End=", "=Goodbye=", "bye", "=End="};
  const struct {
    const char* name;
    std::vector<std::string> magazine;
    std::vector<Link> links;  // with the pictures; without them, the same links without
  } cases[] = {
      {"the magazine's own contents, in their order; entries without a section left out",
       Joined({{"=Contents="}, Contents({"  The Index|=index=", "\x03 Tom & Jerry|=tj="}), {"=End="}, sections}),
       {{"cover.html", "cover.png", "Cover"},
        {"index-2.html", "index-2.png", "The Index"},
        {"tj.html", "tj.png", "\xE2\x99\xA5 Tom &amp; Jerry"},
        {"goodbye.html", "goodbye.png", "Goodbye"}}},
      {"a malformed contents: the built-in one, as the reader shows",
       Joined({{"=Contents=", "Tom & Jerry|=tj=", "QUIT|", "=End="}, sections}),
       {{"cover.html", "cover.png", "Cover"},
        {"intro8.html", "intro8.png", "Issue #8 Intro"},
        {"goodbye.html", "goodbye.png", "Goodbye"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path magazine = dir_ / "issue.dat";
    Write(magazine, Magazine(c.magazine));
    fs::remove_all(dir_ / "pages");
    fs::remove_all(dir_ / "both");
    ASSERT_EQ(Run("export " + magazine.string() + " --all --to html -o " + (dir_ / "pages").string()), 0) << stderr_;
    ASSERT_EQ(Run("export " + magazine.string() + " --all --to png -o " + (dir_ / "both").string()), 0) << stderr_;
    ASSERT_EQ(Run("export " + magazine.string() + " --all --to html -o " + (dir_ / "both").string()), 0) << stderr_;

    const std::string gallery = Read(dir_ / "both" / "index.html");
    EXPECT_NE(gallery.find("<title>issue.dat</title>"), std::string::npos);
    EXPECT_NE(gallery.find("src: url(\"data:font/ttf;base64,"), std::string::npos);
    EXPECT_EQ(Links(gallery), c.links);
    for (const Link& link : Links(gallery)) {
      EXPECT_TRUE(fs::is_regular_file(dir_ / "both" / link.page)) << link.page;
      EXPECT_TRUE(fs::is_regular_file(dir_ / "both" / link.picture)) << link.picture;
    }
    std::vector<Link> without_pictures = c.links;
    for (Link& link : without_pictures) link.picture.clear();
    EXPECT_EQ(Links(Read(dir_ / "pages" / "index.html")), without_pictures);
  }
  // The section =index= has its own page beside the gallery.
  EXPECT_NE(Read(dir_ / "both" / "index-2.html").find("an index"), std::string::npos);
}

TEST_F(GalleryPage, IsWrittenWithThePagesOrNoneOfThemIs) {
  const fs::path magazine = dir_ / "issue.dat";
  Write(magazine, Magazine({"=Cover=", "the cover", "=End=", "=Goodbye=", "bye", "=End="}));
  fs::create_directories(dir_ / "out" / "index.html");
  EXPECT_EQ(Run("export " + magazine.string() + " --all --to html -o " + (dir_ / "out").string()), 1);
  EXPECT_NE(stderr_.find("index.html is a directory"), std::string::npos) << stderr_;
  EXPECT_EQ(Names(dir_ / "out"), std::vector<std::string>{"index.html"});
}

}  // namespace
}  // namespace kelmar
