// The drop file reader over arbitrary bytes. Every input is read or refused
// (never a crash); a refusal names a line of the file, or the line a short
// file lacks and says where it ends, and its message is printable ASCII, so nothing of the file reaches
// a terminal through it. The same file with its LF line ends written as
// CR LF, and with blanks after every value, reads the same. A file that is
// read holds no value out of its range.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/FuzzCheck.h"
#include "platform/door/DropFile.h"

namespace kelmar {
namespace {

using fuzz::Check;
using Result = std::variant<DropFile, DropFileProblem>;

std::string Describe(const Result& result) {
  if (const auto* problem = std::get_if<DropFileProblem>(&result)) {
    return "line " + std::to_string(problem->line) + ": " + problem->message;
  }
  const DropFile& file = std::get<DropFile>(result);
  std::string text = "kind " + std::to_string(static_cast<int>(file.kind));
  text += " comm " + std::to_string(static_cast<int>(file.connection.comm));
  text += " handle " + std::to_string(file.connection.handle);
  text += " baud " + std::to_string(file.baud) + " level " + std::to_string(file.security_level);
  text += " minutes " + std::to_string(file.minutes_left) + " emulation " +
          std::to_string(static_cast<int>(file.emulation));
  text += " node " + (file.node ? std::to_string(*file.node) : "-");
  text += " rows " + (file.screen_rows ? std::to_string(*file.screen_rows) : "-");
  text += " names " + std::to_string(file.bbs_name.size()) + "/" + std::to_string(file.real_name.size()) + "/" +
          std::to_string(file.handle.size());
  return text;
}

bool Same(const Result& a, const Result& b) {
  if (a.index() != b.index()) return false;
  if (const auto* problem = std::get_if<DropFileProblem>(&a)) {
    const auto& other = std::get<DropFileProblem>(b);
    return problem->line == other.line && problem->message == other.message;
  }
  const auto& x = std::get<DropFile>(a);
  const auto& y = std::get<DropFile>(b);
  return Describe(a) == Describe(b) && x.bbs_name == y.bbs_name && x.real_name == y.real_name &&
         x.handle == y.handle;
}

std::size_t LineCount(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::size_t lines = 0;
  for (std::size_t at = 0; at < bytes.size(); ++lines) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return lines + 1;
    at = end + 1;
  }
  return lines;
}

void CheckResult(const Result& result, std::string_view bytes) {
  if (const auto* problem = std::get_if<DropFileProblem>(&result)) {
    // A line past the last is the one a short file lacks, and says so.
    const std::size_t lines = LineCount(bytes);
    const std::string ends = lines == 0 ? "the file is empty" : "the file ends after line " + std::to_string(lines);
    Check(problem->line >= 1 &&
              (static_cast<std::size_t>(problem->line) <= lines || problem->message.starts_with(ends)),
          [&] { return "a problem past the file's " + std::to_string(lines) + " lines: " + Describe(result); });
    Check(!problem->message.empty(), "a problem without a message");
    for (const char c : problem->message) {
      Check(c >= 0x20 && c < 0x7F, [&] { return "a byte outside printable ASCII in: " + Describe(result); });
    }
    return;
  }
  const DropFile& file = std::get<DropFile>(result);
  Check(file.baud >= 0 && file.security_level >= 0 && file.minutes_left >= 0 && (!file.node || *file.node >= 0),
        [&] { return "a negative count: " + Describe(result); });
  Check(!file.screen_rows || (*file.screen_rows >= 1 && *file.screen_rows <= 255),
        [&] { return "rows out of range: " + Describe(result); });
  Check(file.connection.comm != CommType::kTelnet || file.connection.handle >= 0,
        [&] { return "a telnet line without a descriptor: " + Describe(result); });
  Check(file.connection.comm != CommType::kLocal || file.connection.handle == 0,
        [&] { return "a local line with a handle: " + Describe(result); });
  Check(!file.handle.empty() || file.real_name.empty(), [&] { return "no handle for a named caller"; });
}

}  // namespace
}  // namespace kelmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Result result = ParseDropFile(bytes);
  CheckResult(result, bytes);

  std::string crlf, padded;
  for (const char c : bytes) {
    if (c == '\n') {
      crlf += '\r';
      padded += " \t";
    }
    crlf += c;
    padded += c;
  }
  const Result as_crlf = ParseDropFile(crlf);
  fuzz::Check(Same(result, as_crlf), [&] { return "CR LF reads otherwise: " + Describe(result) + " / " +
                                                    Describe(as_crlf); });
  const Result as_padded = ParseDropFile(padded);
  fuzz::Check(Same(result, as_padded), [&] { return "trailing blanks read otherwise: " + Describe(result) + " / " +
                                                      Describe(as_padded); });
  return 0;
}
