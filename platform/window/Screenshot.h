#pragma once
// The window's screenshot key (Ctrl+F5, as DOS emulators have it): the
// picture as the window shows it, into a PNG file of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelmar {

// Where screenshots go: $XDG_PICTURES_DIR where it is set, else the
// current directory.
std::string ScreenshotDirectory();

// Writes the 720x400 RGB picture as the first free kelmar-NNN.png (001 to
// 999) in the directory, whole or not at all, never over another file.
// The path written, or nothing with the reason in `error`.
std::optional<std::string> SaveScreenshot(const std::vector<std::uint8_t>& rgb, const std::string& directory,
                                          std::string& error);

}  // namespace kelmar
