#pragma once
// What the door sends its caller's terminal besides frames: the few modes
// it sets at the start and puts back at the end, and the two questions it
// asks. Every one of them is part of what BBS terminals read (CTerm's
// documentation lists each); no alternate screen, no keyboard modes.
#include <string_view>

namespace kelmar::door_sequences {

// Default colours, autowrap off (a terminal that wraps as soon as the last
// column is written would scroll the whole screen for the last cell of the
// last row), the cursor hidden.
constexpr std::string_view kEnter = "\x1b[0m\x1b[?7l\x1b[?25l";
// Default colours, autowrap on, the cursor shown.
constexpr std::string_view kLeave = "\x1b[0m\x1b[?7h\x1b[?25h";
// The size: the cursor as far down and right as it goes, then where it is.
// BBS terminals have no other way to tell their rows.
constexpr std::string_view kAskSize = "\x1b[255;255H\x1b[6n";
// The primary device attributes, which CTerm answers with its name.
constexpr std::string_view kAskAttributes = "\x1b[c";
// Cancels an escape sequence cut off in the middle.
constexpr std::string_view kCancel = "\x18";

}  // namespace kelmar::door_sequences
