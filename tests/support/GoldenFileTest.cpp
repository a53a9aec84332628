// The golden-file comparison itself: a fault here would let every golden
// test pass without comparing, or eat the file a reviewer should see.
#include "tests/support/GoldenFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"

namespace kelmar::testing {
namespace {

namespace fs = std::filesystem;

TEST(GoldenFile, AMismatchKeepsTheGoldenFileAndWritesTheOutputBesideInTheOtherFolder) {
  TempDirectory dir;
  ScopedEnvironment environment;
  environment.Unset("KELMAR_UPDATE_GOLDEN");
  const GoldenFolders folders{dir.Path() / "golden", dir.Path() / "build"};
  const fs::path golden = folders.golden / "frames/one.bytes";
  const fs::path actual = folders.actual / "frames/one.bytes.actual";

  // A new case: the file is written and the test fails, once.
  EXPECT_FALSE(MatchesGoldenFile(folders, "frames/one.bytes", "ab\x1B[0mc"));
  EXPECT_EQ(ReadFile(golden), "ab\x1B[0mc");
  EXPECT_TRUE(MatchesGoldenFile(folders, "frames/one.bytes", "ab\x1B[0mc"));

  // A change: the failure names both files and the first differing byte,
  // quoting control bytes; the golden file is left as it was.
  const ::testing::AssertionResult changed = MatchesGoldenFile(folders, "frames/one.bytes", "ab\x1B[1mc");
  ASSERT_FALSE(changed);
  const std::string message = changed.message();
  EXPECT_NE(message.find(golden.string() + " at byte 4 (counted from 0)"), std::string::npos) << message;
  EXPECT_NE(message.find("expected: ab\\x1B[0mc\n"), std::string::npos) << message;
  EXPECT_NE(message.find("output:   ab\\x1B[1mc\n"), std::string::npos) << message;
  EXPECT_NE(message.find(actual.string()), std::string::npos) << message;
  EXPECT_EQ(message.find('\x1B'), std::string::npos) << "a control byte reached the report";
  EXPECT_EQ(ReadFile(golden), "ab\x1B[0mc");
  EXPECT_EQ(ReadFile(actual), "ab\x1B[1mc");
  // An output that is only longer differs where the file ends.
  EXPECT_NE(std::string(MatchesGoldenFile(folders, "frames/one.bytes", "ab\x1B[0mcd").message()).find("at byte 7 "),
            std::string::npos);

  // A match again removes the stale output.
  EXPECT_TRUE(MatchesGoldenFile(folders, "frames/one.bytes", "ab\x1B[0mc"));
  EXPECT_FALSE(fs::exists(actual));

  // Asked to, the comparison writes the golden files and passes, new or changed.
  environment.Set("KELMAR_UPDATE_GOLDEN", "1");
  EXPECT_TRUE(MatchesGoldenFile(folders, "frames/one.bytes", "new"));
  EXPECT_TRUE(MatchesGoldenFile(folders, "frames/two.bytes", std::string("\0\xFF", 2)));
  EXPECT_EQ(ReadFile(golden), "new");
  EXPECT_EQ(ReadFile(folders.golden / "frames/two.bytes"), std::string("\0\xFF", 2));
  EXPECT_FALSE(fs::exists(actual));
  EXPECT_FALSE(fs::exists(folders.golden / "frames/one.bytes.partial"));
}

}  // namespace
}  // namespace kelmar::testing
