#pragma once
// The line rules of magazine text as pure functions over its bytes, as the
// reader reads them: a line ends at CR LF or at a lone CR (a lone LF is a
// byte of the line), the reader keeps the first 255 bytes of a line, and a
// Ctrl-Z ends the text. A section is the lines after its marker line, up
// to the line "=End=" or the end of the text. The reader's text files and
// kelmar-mag both go by these, so the tool can never disagree with the
// reader about what a magazine holds.
#include <optional>
#include <string_view>
#include <vector>

#include "files/Line.h"

namespace kelmar {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kCtrlZ = 0x1A;

// The line that ends every section.
inline constexpr char kEndMarker[] = "=End=";

// How a line ends. The last line of a text may have no end, and so may the
// line that a Ctrl-Z cuts short.
enum class LineEnd { kCrLf, kCr, kNone };

struct TextLine {
  std::string_view text;  // never a CR or a Ctrl-Z
  LineEnd end = LineEnd::kCrLf;
};

// The part of a file that holds lines: everything before the first Ctrl-Z.
constexpr std::string_view MagazineText(std::string_view bytes) { return bytes.substr(0, bytes.find(kCtrlZ)); }
// That Ctrl-Z and all after it; empty without one.
constexpr std::string_view MagazineTail(std::string_view bytes) {
  const auto ctrl_z = bytes.find(kCtrlZ);
  return ctrl_z == std::string_view::npos ? std::string_view() : bytes.substr(ctrl_z);
}

// Takes the first line off the front of a non-empty text (one without a
// Ctrl-Z). Writing each line's text and end in turn gives the text back.
TextLine TakeLine(std::string_view& text);

// The bytes of a line end: CR LF, CR, or none.
std::string_view LineEndBytes(LineEnd end);

// What the reader keeps of a line: its first 255 bytes.
constexpr std::string_view KeptOfLine(std::string_view line) { return line.substr(0, Line::kMaxLength); }

// Every line of a file's text, as they stand (not cut).
std::vector<std::string_view> MagazineLines(std::string_view bytes);

// Whether a line opens a section: "=", a name of one byte or more, "=",
// and not "=End=", which opens none.
constexpr bool IsSectionMarker(std::string_view line) {
  return line.size() >= 3 && line.front() == '=' && line.back() == '=' && line != kEndMarker;
}

// Where a section lies among the lines: from the line after the first line
// the reader takes for its marker, up to (not with) the first "=End=" after
// it or the end. Lines are compared as the reader keeps them (cut).
struct SectionPlace {
  std::size_t marker = 0;  // the marker's line, from 0
  std::size_t first = 0;   // the section's first line
  std::size_t end = 0;     // one past its last line: the "=End=" line, or the end
  bool ended = false;      // whether an "=End=" closes it
};
std::optional<SectionPlace> FindSection(const std::vector<std::string_view>& lines, std::string_view marker,
                                        std::size_t from = 0);

}  // namespace kelmar
