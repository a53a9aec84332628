#pragma once
// Copies one section of the magazine into the section file.
#include "files/Line.h"

namespace kelmar {

// Reads the magazine from its first line to the line that equals the
// marker, then copies every following line up to the first line that is
// exactly "=End=" into the section file, which is emptied first. On return
// both files are closed. A section without "=End=" ends at the end of the
// text. A marker the magazine does not hold gives a section file of one line
// that says so, in the magazine's own colour codes, so the reader can show
// it and go on.
void ExtractSection(const Line& marker);

// The line written for a marker that the magazine does not hold.
Line MissingSectionNote(const Line& marker);

}  // namespace kelmar
