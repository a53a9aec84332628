#pragma once
// Bytes of a file as messages and manifests write them: printable ASCII as it
// is, every other byte as \xHH. No byte a file holds then reaches the terminal
// that shows a message: an ESC that would open a sequence, a BEL, a byte 9Bh
// that an 8-bit terminal takes for a CSI all come out as four visible
// characters.
#include <string>
#include <string_view>

namespace kelmar {

// The bytes with '"' and '\' after a backslash and every byte outside
// printable ASCII (20h to 7Eh) as \xHH, in capitals. A manifest's quoted
// string reads it back as the same bytes.
std::string EscapeBytes(std::string_view bytes);

// EscapeBytes in double quotes.
std::string QuoteBytes(std::string_view bytes);

}  // namespace kelmar
