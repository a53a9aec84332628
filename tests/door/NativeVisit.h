#pragma once
// The screens of the reader's own visit, for the door's to be compared
// with: the reader run headless on a magazine, with the keys given, each
// screen as it stands when the next key comes, composed as the door
// composes it for a BBS terminal (the 16 colours by index, the glyphs as
// the bytes that go out).
#include <filesystem>
#include <vector>

#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/terminal/ShownFrame.h"

namespace kelmar::testing {

// One screen before each step, and the last one after them. The keys
// must take the reader to its end.
std::vector<ShownFrame> NativeScreens(const std::filesystem::path& magazine, std::vector<ScriptStep> keys);

}  // namespace kelmar::testing
