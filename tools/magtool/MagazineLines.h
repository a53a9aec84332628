#pragma once
// A magazine file taken apart into lines the way the reader reads it.
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

// How a line of the magazine file ends. The reader ends a line at CR LF or at
// a lone CR; the last line of the file may have no end, and so may the line
// that a Ctrl-Z cuts short.
enum class LineEnd { CrLf, Cr, None };

struct MagazineLine {
  std::string text;  // code page 437 bytes, never a CR or a Ctrl-Z
  LineEnd end = LineEnd::CrLf;
};

struct MagazineLines {
  std::vector<MagazineLine> lines;  // every line before the first Ctrl-Z
  std::string tail;                 // that Ctrl-Z and all after it; empty without one
};

// Lines and tail together hold every byte of the file, in order: writing each
// line's text and end, then the tail, gives the file back.
MagazineLines SplitMagazine(std::string_view bytes);

// The bytes of a line end: CR LF, CR, or none.
std::string_view LineEndBytes(LineEnd end);

}  // namespace kelmar
