#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

TEST(CommandLine, ReaderHelpVersionAndUsageErrors) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<std::string> arguments;
    Action action;
  } cases[] = {
      {{}, Action::kRead},
      {{"--help"}, Action::kHelp},
      {{"--version"}, Action::kVersion},
      {{"--help", "x"}, Action::kUsageError},
      {{"-h"}, Action::kUsageError},
      {{"kelmar.dat"}, Action::kUsageError},
      {{""}, Action::kUsageError},
      {{"--frobnicate"}, Action::kUsageError},
  };
  for (const auto& c : cases) {
    CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    EXPECT_EQ(line.error.empty(), c.action != Action::kUsageError);
  }
  EXPECT_TRUE(UsageLine("kelmar").starts_with("usage: kelmar"));
  EXPECT_TRUE(HelpText("kelmar").starts_with(UsageLine("kelmar")));
  EXPECT_TRUE(VersionText().starts_with("kelmar "));
}

}  // namespace
}  // namespace kelmar
