#pragma once
// An asciicast read back by readers of its own: Python's json module, line
// by line and strictly, and asciinema itself.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/RunProcess.h"

namespace kelmar::testing {

struct CastEvent {
  Milliseconds time = 0;
  std::string bytes;
};

struct ReadCast {
  std::string header;  // as json.dumps writes it, its keys sorted
  std::vector<CastEvent> events;
};

// The header and every output event; a line that does not parse, or a
// file that ends inside a line, is a test failure.
ReadCast ParsedByPython(const std::filesystem::path& path);

// What `asciinema cat` writes of the file (it reads the terminal it runs
// in, so it gets one).
ProcessResult AsciinemaCat(const std::filesystem::path& path);

}  // namespace kelmar::testing
