/*
 * Reads a recording back by running other programs on it. A Python script prints the header and
 * then a line for each event, its time and its bytes in hex, and ParsedByPython rebuilds a
 * ReadCast from those lines.
 */
#include "tests/recording/CastReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace kelmar::testing {

ReadCast ParsedByPython(const std::filesystem::path& path) {
  // Hex keeps line ends and control characters in the data from breaking the line-by-line output.
  static const char* const kScript = R"(
import json, sys
text = open(sys.argv[1], encoding='utf-8', newline='').read()
lines = text.split('\n')
assert lines[-1] == '', 'the file ends inside a line'
print(json.dumps(json.loads(lines[0]), sort_keys=True))
for line in lines[1:-1]:
    time, kind, data = json.loads(line)
    assert kind == 'o', kind
    print(repr(time), data.encode('utf-8').hex())
)";
  const ProcessResult result = RunProcess({"python3", "-c", kScript, path.string()});
  EXPECT_EQ(result.status, 0) << result.output;
  ReadCast cast;
  std::istringstream lines(result.output);
  std::getline(lines, cast.header);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    // Rounded, not cut: a time such as 1.234 times 1000 may land just under 1234.
    CastEvent event{std::llround(std::stod(line.substr(0, space)) * 1000), ""};
    for (std::size_t i = space + 1; i + 1 < line.size(); i += 2) {
      event.bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    }
    cast.events.push_back(event);
  }
  return cast;
}

ProcessResult AsciinemaCat(const std::filesystem::path& path) {
  return RunProcess({"sh", "-c", "script -qec 'asciinema cat " + path.string() + "' /dev/null </dev/null"});
}

}  // namespace kelmar::testing
