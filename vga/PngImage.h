#pragma once
// A picture of 8-bit RGB pixels as PNG bytes, through libpng.
#include <cstdint>
#include <optional>
#include <string>

namespace kelmar {

// rgb holds height rows of width pixels, 3 bytes each, top row first.
// Nothing when libpng cannot encode it.
std::optional<std::string> EncodePng(const std::uint8_t* rgb, int width, int height);

}  // namespace kelmar
