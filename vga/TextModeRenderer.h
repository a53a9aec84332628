#pragma once
// The picture of the VGA's colour text mode 3: 80x25 cells of 9x16 dots,
// 720x400 pixels, drawn from a TextScreen alone, so that tests can look at
// every pixel without a window.
#include <cstdint>
#include <span>
#include <vector>

#include "vga/TextScreen.h"
#include "vga/VgaCursor.h"
#include "vga/VgaFont.h"

namespace kelmar {

constexpr int kVgaWidth = kScreenColumns * kCellWidth;   // 720
constexpr int kVgaHeight = kScreenRows * kCellHeight;    // 400
constexpr std::size_t kVgaBytes = static_cast<std::size_t>(kVgaWidth) * kVgaHeight * 3;

// Draws the screen into rgb: kVgaBytes of 8-bit red, green, blue, row by
// row from the top left. Each dot is the cell's foreground or background
// colour; blink is off, so only the cursor changes with time, and it is
// drawn (in the cell's foreground colour) only when cursor_on.
void RenderTextMode(const TextScreen& screen, bool cursor_on, const VgaFont& font,
                    std::span<std::uint8_t> rgb);

// The same into a fresh buffer.
std::vector<std::uint8_t> RenderTextMode(const TextScreen& screen, bool cursor_on, const VgaFont& font);

}  // namespace kelmar
