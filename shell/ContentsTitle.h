#pragma once
// What a magazine calls itself, where its own contents say: the title of
// the entry that the menu's highlight starts on, which a contents gives the
// issue's intro ("Issue #9 Intro"). A recording of a visit goes by it.
#include <optional>
#include <string>
#include <string_view>

namespace kelmar {

// The title, in code page 437 without the blanks around it, from the
// magazine's bytes; nothing where the magazine has no contents the menu
// would show, or the entry there quits or has no title.
std::optional<std::string> ContentsTitle(std::string_view magazine);

}  // namespace kelmar
