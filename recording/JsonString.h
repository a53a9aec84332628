#pragma once
// Text as a JSON string, safe to show: a recording's title comes from a
// magazine, its events are terminal bytes, and a person may print the file.
#include <string>
#include <string_view>

namespace kelmar {

// Appends the text as a JSON string, quotes included. The text is UTF-8:
// characters stay as they are, except " and \ (escaped with a backslash)
// and the control characters U+0000-U+001F, U+007F and U+0080-U+009F,
// which become \u00XX, so that no escape sequence reaches a terminal that
// shows the file. A byte that starts no character becomes U+FFFD, so the
// string is always valid UTF-8.
void AppendJsonString(std::string& out, std::string_view utf8);

std::string JsonString(std::string_view utf8);

}  // namespace kelmar
