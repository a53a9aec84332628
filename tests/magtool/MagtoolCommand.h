#pragma once
// Runs the kelmar-mag program as the build and a person run it, in a
// directory of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelmar {

class MagtoolCommand : public testing::Test {
 protected:
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A directory of the test's own, so that two runs of the suite at once
  // never share one.
  void SetUp() override {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "kelmar-mag-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs kelmar-mag with the arguments; returns its exit status, keeps stderr.
  int Run(const std::string& arguments) { return RunShell(std::string(KELMAR_MAGTOOL) + " " + arguments); }

  // Runs a shell command line (one that runs kelmar-mag under another
  // program, say); its output and exit status as for Run. A run that blocks
  // is ended after a while and fails.
  int RunShell(const std::string& command) {
    std::string line = "timeout 20 " + command + " >" + (dir_ / "stdout").string() + " 2>" + (dir_ / "stderr").string();
    int status = std::system(line.c_str());
    stdout_ = Read(dir_ / "stdout");
    stderr_ = Read(dir_ / "stderr");
    std::filesystem::remove(dir_ / "stdout");
    std::filesystem::remove(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The names in a directory, sorted.
  static std::vector<std::string> Names(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path dir_;
  std::string stdout_;
  std::string stderr_;
};

}  // namespace kelmar
