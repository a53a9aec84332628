#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

TEST(CommandLine, ReaderHelpVersionAndUsageErrors) {
  using Action = CommandLine::Action;
  using Display = CommandLine::Display;
  const struct {
    std::vector<std::string> arguments;
    Action action;
    Display display = Display::kTerminal;
  } cases[] = {
      {{}, Action::kRead},
      {{"--window"}, Action::kRead, Display::kWindow},
      {{"--crt"}, Action::kRead, Display::kCrtWindow},
      {{"--window", "--crt"}, Action::kRead, Display::kCrtWindow},
      {{"--crt", "--window"}, Action::kRead, Display::kCrtWindow},
      {{"--help"}, Action::kHelp},
      {{"--version"}, Action::kVersion},
      {{"--help", "x"}, Action::kUsageError},
      {{"--window", "--help"}, Action::kUsageError},
      {{"--window", "--window"}, Action::kUsageError},
      {{"--window", "kelmar.dat"}, Action::kUsageError},
      {{"--window=crt"}, Action::kUsageError},
      {{"-h"}, Action::kUsageError},
      {{"kelmar.dat"}, Action::kUsageError},
      {{""}, Action::kUsageError},
      {{"--frobnicate"}, Action::kUsageError},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0] + (c.arguments.size() > 1 ? " ..." : "");
    CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.display, c.display) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::kUsageError) << shown;
  }
  EXPECT_TRUE(UsageLine("kelmar").starts_with("usage: kelmar"));
  EXPECT_NE(UsageLine("kelmar").find("--window"), std::string::npos);
  EXPECT_TRUE(HelpText("kelmar").starts_with(UsageLine("kelmar")));
  EXPECT_NE(HelpText("kelmar").find("--crt"), std::string::npos);
  EXPECT_TRUE(VersionText().starts_with("kelmar "));
}

}  // namespace
}  // namespace kelmar
