#pragma once
// Output compared byte for byte with a file kept in tests/golden/, where a
// reviewer sees every change to it as a diff. tests/golden/README.md says
// how the files are made again.
//
// On a mismatch the output is written to <build>/tests/golden/<name>.actual
// and the failure names both files and the first byte that differs. A
// golden file that does not exist yet is written from the output, and the
// test fails once, so that a new case is looked at before it is committed.
// With KELMAR_UPDATE_GOLDEN=1 in the environment every compared file is
// written from the output instead, and the comparison passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kelmar::testing {

// name: the file's path under tests/golden/, e.g. "export/cover.ans".
::testing::AssertionResult MatchesGoldenFile(const std::string& name, std::string_view output);

// The same with other folders for the golden files and the outputs.
struct GoldenFolders {
  std::filesystem::path golden;
  std::filesystem::path actual;
};
::testing::AssertionResult MatchesGoldenFile(const GoldenFolders& folders, const std::string& name,
                                             std::string_view output);

}  // namespace kelmar::testing
