#pragma once
// The name the reader gives itself: in the lines it writes on standard
// error, in its usage and help, and as the window's title.
namespace kelmar {

inline constexpr char kProgramName[] = "kelmar";

}  // namespace kelmar
