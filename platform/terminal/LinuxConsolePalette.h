#pragma once
// The Linux console's own palette: whether the terminal is a virtual
// console, and the kernel's 16 colours, which it answers no query for.
#include <optional>

#include "platform/terminal/PaletteSequences.h"

namespace kelmar {

// True if fd is a virtual console (VT_GETSTATE answers).
bool OnVirtualConsole(int fd);

// The kernel's palette (GIO_CMAP), where the console lets us read it.
std::optional<TerminalPalette> ReadKernelPalette(int fd);

}  // namespace kelmar
