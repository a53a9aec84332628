#pragma once
// What the command line asks for. With no arguments the program is the
// reader; --help and --version answer and end; anything else is a usage
// error, reported before anything is touched.
#include <string>
#include <vector>

namespace kelmar {

// Exit status of a usage error (EX_USAGE): no run-time error has this number.
constexpr int kUsageStatus = 64;

struct CommandLine {
  enum class Action { kRead, kHelp, kVersion, kUsageError } action = Action::kRead;
  std::string error;  // for kUsageError: what was wrong
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageLine(const std::string& program);
std::string HelpText(const std::string& program);
std::string VersionText();

}  // namespace kelmar
