#pragma once
// What the terminfo entry of $TERM says about 24-bit colour.
namespace kelmar {

// True if the entry for $TERM has the RGB flag (direct colour). Looks the
// entry up for the terminal on fd; false where there is none.
bool TerminfoHasRgb(int fd);

}  // namespace kelmar
