#pragma once
// A magazine file taken apart into lines the way the reader reads it, one
// line at a time and without copying: each line is a view of the file's bytes.
#include <string_view>

namespace kelmar {

// How a line of the magazine file ends. The reader ends a line at CR LF or at
// a lone CR; the last line of the file may have no end, and so may the line
// that a Ctrl-Z cuts short.
enum class LineEnd { CrLf, Cr, None };

struct MagazineLine {
  std::string_view text;  // code page 437 bytes, never a CR or a Ctrl-Z
  LineEnd end = LineEnd::CrLf;
};

// The part of the file that holds lines: everything before the first Ctrl-Z.
std::string_view MagazineText(std::string_view bytes);
// That Ctrl-Z and all after it; empty without one.
std::string_view MagazineTail(std::string_view bytes);

// Takes the first line off the front of a non-empty text. Writing each line's
// text and end in turn, then the tail, gives the file back.
MagazineLine TakeMagazineLine(std::string_view& text);

// The bytes of a line end: CR LF, CR, or none.
std::string_view LineEndBytes(LineEnd end);

}  // namespace kelmar
