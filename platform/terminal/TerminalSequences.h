#pragma once
// The control sequences with which the front end takes the terminal over
// and gives it back.
#include <string_view>

namespace kelmar::sequences {

// The private mode of synchronized update, as kQueries asks for it and
// the frame encoder and kLeave set and reset it.
constexpr int kSynchronizedUpdateMode = 2026;

// Taken in this order: the alternate screen (which saves the cursor and
// colours), kitty's keyboard flags pushed with "disambiguate" (Esc, Alt
// and Ctrl keys then come as CSI u, and Ctrl+Pause is reported), the
// cursor hidden.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[>1u\x1b[?25l";
// Given back in reverse order: synchronized update ended (a frame cut off
// on its way would leave the terminal holding back everything after it;
// terminals without the mode ignore this), default colours, cursor shown,
// keyboard flags popped, main screen with its saved cursor.
constexpr std::string_view kLeave = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[<u\x1b[?1049l";
// Asks whether synchronized update (mode 2026) is known, then for the
// primary device attributes, which every terminal answers: once that
// answer is in, no answer about mode 2026 is coming.
constexpr std::string_view kQueries = "\x1b[?2026$p\x1b[c";
// The last of kQueries, which other queries go before.
constexpr std::string_view kAttributesQuery = "\x1b[c";
// Cancels an escape sequence cut off in the middle.
constexpr std::string_view kCancel = "\x18";

}  // namespace kelmar::sequences
