#pragma once
// Pictures of 8-bit RGB pixels as PNG bytes, through libpng.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelmar {

// The tallest picture written: libpng's own limit unless a program raises
// it, so every program that reads PNG through libpng takes what we write.
inline constexpr int kPngMostRows = 1'000'000;

// A picture handed over a row at a time, so that it never has to be held
// whole: row(y) is asked for y = 0 to height - 1 in order, once each, and
// gives width pixels of 3 bytes that stay valid until the next call. An
// exception from row goes through. Nothing when libpng cannot encode the
// picture (a width or height of 0, or over kPngMostRows).
std::optional<std::string> EncodePngRows(int width, int height,
                                         const std::function<const std::uint8_t*(int)>& row);

// rgb holds height rows of width pixels, 3 bytes each, top row first.
std::optional<std::string> EncodePng(const std::uint8_t* rgb, int width, int height);

}  // namespace kelmar
