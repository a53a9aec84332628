// The kelmar-mag program as the build and a person run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace kelmar {
namespace {

using namespace std::string_literals;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class MagtoolCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("magtool-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs kelmar-mag with the arguments; returns its exit status, keeps stderr.
  int Run(const std::string& arguments) {
    std::string command = std::string(KELMAR_MAGTOOL) + " " + arguments + " >" +
                          (dir_ / "stdout").string() + " 2>" + (dir_ / "stderr").string();
    int status = std::system(command.c_str());
    stdout_ = Read(dir_ / "stdout");
    stderr_ = Read(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  std::string stdout_;
  std::string stderr_;
};

TEST_F(MagtoolCommand, UnpackThenPackGivesTheSameFileAndNamesTheSourcesForMake) {
  std::string magazine =
      "header\r\n=Cover=\r\n@X1F\xDB\r\n=End=\r\n=Goodbye=\r\nbye\r\n=End=\r\x1A\x00tail"s;
  Write(dir_ / "in.dat", magazine);
  ASSERT_EQ(Run("unpack " + (dir_ / "in.dat").string() + " " + (dir_ / "src").string()), 0)
      << stderr_;
  EXPECT_EQ(Read(dir_ / "src/sections/cover.txt"), "@X1F\u2588\n");
  ASSERT_EQ(Run("pack --depfile " + (dir_ / "out.d").string() + " " +
                (dir_ / "src/sections.list").string() + " " + (dir_ / "out.dat").string()),
            0)
      << stderr_;
  EXPECT_EQ(Read(dir_ / "out.dat"), magazine);
  EXPECT_EQ(Read(dir_ / "out.d"), (dir_ / "out.dat").string() + ": \\\n  " +
                                      (dir_ / "src/sections.list").string() + " \\\n  " +
                                      (dir_ / "src/sections/cover.txt").string() + " \\\n  " +
                                      (dir_ / "src/sections/goodbye.txt").string() + "\n");
}

TEST_F(MagtoolCommand, NonCp437SourceFailsWithItsPlaceAndLeavesNoMagazine) {
  Write(dir_ / "m/sections.list", "=Cover= sections/cover.txt\n");
  Write(dir_ / "m/sections/cover.txt", "fine\n\u2584 5 \u20AC\n");
  std::string manifest = (dir_ / "m/sections.list").string();
  EXPECT_NE(Run("pack " + manifest + " " + (dir_ / "out.dat").string()), 0);
  EXPECT_EQ(stderr_, (dir_ / "m/sections/cover.txt").string() +
                         ":2:5: U+20AC '\u20AC' is not a code page 437 character\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.dat"));
}

TEST_F(MagtoolCommand, HelpAndUsage) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(stdout_.find("kelmar-mag pack"), std::string::npos);
  EXPECT_EQ(Run("pack only-one"), 2);
  EXPECT_NE(stderr_.find("Usage:"), std::string::npos);
  EXPECT_EQ(Run("unpack " + (dir_ / "missing.dat").string() + " " + dir_.string()), 1);
  EXPECT_NE(stderr_.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace kelmar
