#include "process/PrivateDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;

// Where the private directory goes for each setting of the two variables:
// an unset or empty one is passed over, and so is a place where it cannot
// be made. "" in a case's place means unset; "(empty)" set to nothing.
TEST(PrivateDirectory, GoesToTheFirstPlaceThatIsSetAndWorks) {
  const struct {
    const char* name;
    std::string runtime, tmpdir;
    std::string place;  // runtime, tmpdir or /tmp
  } cases[] = {
      {"both set", "runtime", "tmpdir", "runtime"},
      {"runtime dir unset", "", "tmpdir", "tmpdir"},
      {"runtime dir empty", "(empty)", "tmpdir", "tmpdir"},
      {"runtime dir missing", "missing", "tmpdir", "tmpdir"},
      {"both empty", "(empty)", "(empty)", "/tmp"},
  };
  for (const auto& c : cases) {
    testing::TempDirectory dir;
    fs::create_directory("runtime");
    fs::create_directory("tmpdir");
    testing::ScopedEnvironment environment;
    const auto set = [&](const std::string& name, const std::string& value) {
      if (value.empty()) {
        environment.Unset(name);
      } else {
        environment.Set(name, value == "(empty)" ? "" : (dir.Path() / value).string());
      }
    };
    set("XDG_RUNTIME_DIR", c.runtime);
    set("TMPDIR", c.tmpdir);
    std::string reason;
    const std::optional<std::string> made = MakePrivateDirectory(reason);
    ASSERT_TRUE(made) << c.name << ": " << reason;
    const fs::path path = *made;
    const fs::path place = c.place.starts_with('/') ? fs::path(c.place) : dir.Path() / c.place;
    EXPECT_EQ(path.parent_path(), place) << c.name;
    EXPECT_TRUE(path.filename().string().starts_with("kelmar-")) << c.name << ": " << path;
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all) << c.name;
    fs::remove(path);
  }
}

}  // namespace
}  // namespace kelmar
