/*
 * Turns the text of a manifest into a list of entries, writes an entry back as text, and judges
 * from a text's first meaningful line whether it is a manifest. Parsing takes one line at a time:
 * each gets its own LineReader, which decodes it whole and then hands out words, quoted strings
 * and file names from left to right, so the calls must follow the order of the fields. Faults
 * leave as a SourceError with file, line and column. Formatting mirrors the parser's syntax, and
 * the recognisers run the parser itself on a single line, so a change of syntax has to be made on
 * both sides.
 */
#include "magtool/Manifest.h"

#include <algorithm>

#include "platform/Cp437.h"
#include "platform/Utf8Decoder.h"
#include "shell/MagazineFiles.h"
#include "process/QuotedBytes.h"
#include "files/MagazineText.h"
#include "magtool/SourceError.h"
#include "magtool/SourceText.h"

namespace kelmar {
namespace {

// Each line is blank or starts with "#", so ParseManifest skips the whole header when it stands at
// the top of a list.
constexpr std::string_view kHeader =
    "# The magazine file, entry by entry in file order (magtool pack builds it):\n"
    "#   =Marker= FILE [END]  a section: the marker line, each line of FILE, then \"=End=\"\n"
    "#   text \"LINE\" [END]    a line outside the sections\n"
    "#   tail \"BYTES\"         bytes as they are: the Ctrl-Z that ends the text and after\n"
    "# Lines end in CR LF, or as END says: cr (a lone CR) or none (no line end).\n"
    "# FILE is relative to this list; quoted strings hold code page 437 characters\n"
    "# as the section files do, and the escapes \\\" \\\\ and \\xHH for any byte.\n"
    "\n";

// One manifest line, decoded, with a read position; columns count from 1.
class LineReader {
 public:
  // The whole line is decoded before anything is read. While that runs position_ is still 0, so
  // the column reported is 1 plus the characters decoded so far: a bad byte after "abc" is
  // reported at column 4.
  LineReader(std::string_view utf8, const std::string& file, int line) : file_(file), line_(line) {
    while (!utf8.empty()) {
      const Utf8Decoded decoded = DecodeUtf8(utf8);
      if (decoded.kind != Utf8Decoded::Kind::kCharacter) {
        Fail(Column() + static_cast<int>(text_.size()), "malformed UTF-8");
      }
      text_ += decoded.character;
      utf8.remove_prefix(decoded.length);
    }
  }

  int Column() const { return static_cast<int>(position_) + 1; }
  bool AtEnd() const { return position_ == text_.size(); }
  char32_t Peek() const { return text_[position_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == U' ' || Peek() == U'\t')) ++position_;
  }

  // The next run of characters up to a blank, after blanks.
  std::u32string Word() {
    SkipBlanks();
    std::size_t start = position_;
    while (!AtEnd() && Peek() != U' ' && Peek() != U'\t') ++position_;
    return text_.substr(start, position_ - start);
  }

  // A quoted string, as code page 437 bytes.
  std::string Quoted() {
    SkipBlanks();
    int opening = Column();
    if (AtEnd() || Peek() != U'"') Fail(opening, "expected a quoted string");
    ++position_;
    std::string bytes;
    while (true) {
      if (AtEnd()) Fail(opening, "the string has no closing quote");
      int column = Column();
      char32_t c = text_[position_++];
      if (c == U'"') break;
      if (c != U'\\') {
        bytes += ByteOfSourceCharacter(c, file_, line_, column);
        continue;
      }
      // A backslash that ends the line yields U'\0' here, which matches no escape and so fails
      // below rather than reading past the text.
      char32_t escape = AtEnd() ? U'\0' : text_[position_++];
      if (escape == U'"' || escape == U'\\') {
        bytes += static_cast<char>(escape);
      } else if (escape == U'x' && position_ + 2 <= text_.size() && IsHex(text_[position_]) &&
                 IsHex(text_[position_ + 1])) {
        // Both digits are known to exist and to be hex by now: \x1A gives 1 * 16 + 10 = 26, the
        // Ctrl-Z byte.
        bytes += static_cast<char>(HexValue(text_[position_]) * 16 + HexValue(text_[position_ + 1]));
        position_ += 2;
      } else {
        Fail(column, "unknown escape; use \\\" \\\\ or \\xHH");
      }
    }
    return bytes;
  }

  // A file name: the next word, which may hold no control character (it
  // would reach the terminal in every message that names the file).
  std::string FileName() {
    SkipBlanks();
    const int start = Column();
    const std::u32string word = Word();
    for (std::size_t k = 0; k < word.size(); ++k) {
      const char32_t c = word[k];
      if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
        // The word starts at `start` and holds one element per column, so adding k points at the
        // offending character itself.
        Fail(start + static_cast<int>(k), DescribeCharacter(c) + " is a control character: a file name cannot hold it");
      }
    }
    return Utf8(word);
  }

  // The optional line end word that closes an entry.
  LineEnd End() {
    SkipBlanks();
    int column = Column();
    std::u32string word = Word();
    // No word means CR LF, which is why EndWord writes nothing for that case.
    if (word.empty()) return LineEnd::kCrLf;
    if (word == U"cr") return LineEnd::kCr;
    if (word == U"none") return LineEnd::kNone;
    Fail(column, "unknown line end '" + EscapeBytes(Utf8(word)) + "'; use cr or none");
  }

  // Refuses leftovers after a complete entry. A tail takes no line end word, so `tail "x" cr`
  // fails here.
  void ExpectEnd() {
    SkipBlanks();
    if (!AtEnd()) Fail(Column(), "unexpected '" + EscapeBytes(Utf8(text_.substr(position_))) + "'");
  }

  [[noreturn]] void Fail(int column, const std::string& message) const {
    throw SourceError(file_, line_, column, message);
  }

  static std::string Utf8(const std::u32string& text) {
    std::string out;
    char buffer[4];
    for (char32_t c : text) out.append(buffer, AppendUtf8(buffer, c));
    return out;
  }

 private:
  static bool IsHex(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
  }
  static int HexValue(char32_t c) {
    if (c <= U'9') return static_cast<int>(c - U'0');
    // Setting bit 20h folds upper case to lower, so B and b both give 11. Valid only for
    // characters that IsHex accepted.
    return static_cast<int>((c | 0x20) - U'a') + 10;
  }

  std::u32string text_;
  std::size_t position_ = 0;
  // A reference, not a copy: the file name passed in must outlive the reader.
  const std::string& file_;
  int line_;
};

// A line's text may hold neither a CR nor a Ctrl-Z: the first would end it
// early, the second would end the whole text. Returns where one stands.
std::size_t FindLineBreaker(const std::string& bytes) { return bytes.find_first_of("\r\x1A"); }

constexpr std::string_view kLineBreakerMessage = "a line cannot hold byte 0Dh (CR) or 1Ah (Ctrl-Z)";

std::string_view EndWord(LineEnd end) {
  switch (end) {
    case LineEnd::kCr:
      return " cr";
    case LineEnd::kNone:
      return " none";
    case LineEnd::kCrLf:
      break;
  }
  return "";
}

// A line's text in quotes: glyphs, with escapes where a glyph would mislead
// (00h shows as a space, FFh as a no-break space).
std::string QuoteText(std::string_view bytes) {
  std::string out = "\"";
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    const std::string_view one(&byte, 1);
    // The view `one` points at the loop's own copy of the byte, so it must be used up within the
    // pass.
    out += b == '"' || b == '\\' || b == 0x00 || b == 0xFF ? EscapeBytes(one) : EncodeSourceLine(one);
  }
  return out + "\"";
}

}  // namespace

// Stops at the first fault, so a caller gets either every entry or a SourceError. Blank and
// comment lines yield no entry but still count, which keeps entry.line true to the file.
std::vector<ManifestEntry> ParseManifest(std::string_view text, const std::string& fileName) {
  std::vector<ManifestEntry> entries;
  int lineNumber = 0;
  while (!text.empty()) {
    auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);  // written on DOS or Windows

    LineReader reader(line, fileName, lineNumber);
    reader.SkipBlanks();
    // "#" opens a comment only as a line's first non-blank character; in `=Cover= cover.txt # x`
    // it is read as a line end word and refused.
    if (reader.AtEnd() || reader.Peek() == U'#') continue;

    ManifestEntry entry;
    entry.line = lineNumber;
    int column = reader.Column();
    if (reader.Peek() == U'=') {
      entry.kind = ManifestEntry::Kind::kSection;
      int next = column;
      for (char32_t c : reader.Word()) {
        entry.bytes += ByteOfSourceCharacter(c, fileName, lineNumber, next++);
      }
      if (auto at = FindLineBreaker(entry.bytes); at != std::string::npos) {
        reader.Fail(column + static_cast<int>(at), std::string(kLineBreakerMessage));
      }
      // Tested ahead of the general marker check so that =End= gets its own message.
      if (entry.bytes == kEndMarker) reader.Fail(column, "=End= cannot open a section");
      if (!IsSectionMarker(entry.bytes)) {
        reader.Fail(column, QuoteBytes(entry.bytes) + " is no marker: a marker is \"=\", a name, \"=\", as in =Cover=");
      }
      reader.SkipBlanks();
      if (reader.AtEnd()) reader.Fail(reader.Column(), "expected the section's source file");
      entry.path = reader.FileName();
      entry.end = reader.End();
    } else {
      std::u32string keyword = reader.Word();
      if (keyword == U"text") {
        entry.kind = ManifestEntry::Kind::kText;
        reader.SkipBlanks();
        int start = reader.Column();
        entry.bytes = reader.Quoted();
        if (FindLineBreaker(entry.bytes) != std::string::npos) {
          // Reported at the opening quote, since an escape makes byte and column offsets differ:
          // \x0D is four characters but one byte.
          reader.Fail(start, std::string(kLineBreakerMessage));
        }
        entry.end = reader.End();
      } else if (keyword == U"tail") {
        entry.kind = ManifestEntry::Kind::kTail;
        entry.bytes = reader.Quoted();
      } else {
        reader.Fail(column, "unknown entry '" + EscapeBytes(LineReader::Utf8(keyword)) +
                                "'; expected a =Marker=, text or tail");
      }
    }
    reader.ExpectEnd();
    // entry.note is not filled in: comments are dropped in parsing, so formatting parsed entries
    // does not bring them back.
    entries.push_back(std::move(entry));
  }
  return entries;
}

namespace {

// By the file's first line that is neither blank nor a comment: whether
// its line end alone marks a manifest, else whether it is an entry.
bool FirstLineReadsAsManifest(std::string_view text, bool lf_marks) {
  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    const bool crlf = line.ends_with('\r');
    if (crlf) line.remove_suffix(1);
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    // A lone LF settles it before the words are looked at: "Hello\n" passes with lf_marks set,
    // while "Hello\r\n" goes on to the parser and fails as an unknown entry.
    if (lf_marks && lf != std::string_view::npos && !crlf) return true;
    try {
      // Parses this one line only, so later faults don't matter. A bare "=Cover=" throws for want
      // of a source file and so is not taken for an entry.
      return !ParseManifest(line, std::string()).empty();
    } catch (const SourceError&) {
      return false;
    }
  }
  // Reached when the text is empty or holds nothing but blanks and comments.
  return false;
}

}  // namespace

bool ReadsAsManifest(std::string_view text) { return FirstLineReadsAsManifest(text, true); }

bool OpensAsManifest(std::string_view text) { return FirstLineReadsAsManifest(text, false); }

std::string_view ManifestHeader() { return kHeader; }

std::string FormatManifestEntry(const ManifestEntry& entry, std::size_t markerWidth) {
  std::string out;
  std::string_view note = entry.note;
  while (!note.empty()) {
    auto lf = note.find('\n');
    out += "# ";
    out += note.substr(0, lf);
    out += '\n';
    // A note that ends in a line feed leaves nothing over, so no empty comment line follows it.
    note.remove_prefix(lf == std::string_view::npos ? note.size() : lf + 1);
  }
  switch (entry.kind) {
    case ManifestEntry::Kind::kSection:
      out += EncodeSourceLine(entry.bytes);
      // Pads paths to a common column, with at least two spaces: for markerWidth 10, =Cover= (7
      // bytes) gets 10 + 2 - 7 = 5. Adding before subtracting keeps the unsigned count from
      // wrapping when a marker is wider than markerWidth.
      out.append(std::max(markerWidth, entry.bytes.size()) + 2 - entry.bytes.size(), ' ');
      out += entry.path;
      out += EndWord(entry.end);
      break;
    case ManifestEntry::Kind::kText:
      out += "text " + QuoteText(entry.bytes);
      out += EndWord(entry.end);
      break;
    case ManifestEntry::Kind::kTail:
      out += "tail " + QuoteBytes(entry.bytes);
      break;
  }
  out += '\n';
  return out;
}

}  // namespace kelmar
