#pragma once
// Runs a program to its end and collects what it wrote on standard output.
#include <string>
#include <vector>

namespace kelmar::testing {

struct ProcessResult {
  int status = -1;   // exit status, or 128 + signal number
  std::string output;  // standard output
};

ProcessResult RunProcess(const std::vector<std::string>& argv);

}  // namespace kelmar::testing
