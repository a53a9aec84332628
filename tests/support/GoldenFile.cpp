/*
 * Compares a test's output with a stored file and turns the result into a gtest assertion. Equal
 * bytes succeed at once; otherwise the output goes either over the golden file, when that is
 * missing or an update is requested, or into a separate file beside a failure message that shows
 * both sides around the first difference. A success or a rewritten golden file also clears the
 * kept output of an earlier failure.
 */
#include "tests/support/GoldenFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace kelmar::testing {

namespace {

namespace fs = std::filesystem;

// Only the exact value "1" counts; "0", "true" or an empty value leave the golden files alone.
bool UpdateRequested() {
  const char* value = std::getenv("KELMAR_UPDATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

// A file that can't be opened gives nullopt, while an empty one gives an empty string: the caller
// creates the first but compares the second.
std::optional<std::string> Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside under another name and renamed onto the path, so that an
// interrupted run leaves the old file or the new one, never half of one.
// Returns what went wrong, or nothing.
std::optional<std::string> Write(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return "cannot make " + path.parent_path().string() + ": " + error.message();
  const fs::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a failed open or a full disk before the rename can replace the old
    // file; the enclosing block then closes the stream.
    if (!out.flush()) return "cannot write " + partial.string();
  }
  fs::rename(partial, path, error);
  if (error) return "cannot rename " + partial.string() + " to " + path.string() + ": " + error.message();
  return std::nullopt;
}

// A few bytes around an offset, printable ASCII as it is and every other
// byte as \xHH, so that no control byte reaches the terminal of whoever
// reads the failure.
std::string Excerpt(std::string_view bytes, std::size_t offset) {
  // Up to 8 bytes of context come before the offset: offset 100 shows bytes 92 to 115, offset 5
  // starts at 0. The offset must not exceed the size, or substr could throw.
  const std::size_t from = offset > 8 ? offset - 8 : 0;
  std::string out;
  if (from > 0) out += "...";
  for (char c : bytes.substr(from, 24)) {
    const auto byte = static_cast<unsigned char>(c);
    // Doubled, so that a backslash in the text can't be mistaken for the start of an escaped byte.
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  if (from + 24 < bytes.size()) out += "...";
  return out;
}

// If one text is a prefix of the other, the result is the shorter length: "abc" and "abcd" differ
// at 3.
std::size_t FirstDifference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

::testing::AssertionResult MatchesGoldenFile(const std::string& name, std::string_view output) {
  return MatchesGoldenFile({KELMAR_GOLDEN_DIR, KELMAR_GOLDEN_ACTUAL_DIR}, name, output);
}

::testing::AssertionResult MatchesGoldenFile(const GoldenFolders& folders, const std::string& name,
                                             std::string_view output) {
  const fs::path expected_path = folders.golden / name;
  const fs::path actual_path = folders.actual / (name + ".actual");
  const std::optional<std::string> expected = Read(expected_path);
  std::error_code ignored;

  // An absent file never equals the output, not even an empty one, so a missing golden file always
  // goes on to be written.
  if (expected == output) {
    fs::remove(actual_path, ignored);  // left by an earlier failing run
    return ::testing::AssertionSuccess();
  }
  const bool update = UpdateRequested();
  if (update || !expected) {
    if (auto problem = Write(expected_path, output)) return ::testing::AssertionFailure() << *problem;
    fs::remove(actual_path, ignored);
    if (update) {
      std::printf("golden file written: %s\n", expected_path.c_str());
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "there was no golden file " << expected_path.string()
                                         << "; it is now written from the output (" << output.size()
                                         << " bytes): look at it, and commit it if it is right";
  }

  const std::size_t offset = FirstDifference(*expected, output);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the output differs from " << expected_path.string() << " at byte " << offset
          << " (counted from 0); the file has " << expected->size() << " bytes, the output "
          << output.size() << "\n  expected: " << Excerpt(*expected, offset)
          << "\n  output:   " << Excerpt(output, offset) << "\n";
  if (auto problem = Write(actual_path, output)) return failure << "  and the output could not be kept: " << *problem;
  return failure << "  the output is in " << actual_path.string()
                 << "\n  if the change is meant, copy it over the golden file or run the tests again with"
                    " KELMAR_UPDATE_GOLDEN=1";
}

}  // namespace kelmar::testing
