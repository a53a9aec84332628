#pragma once
// What a fuzz target does when a property fails: say which, where, and
// abort, so that libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string_view>
#include <type_traits>

namespace kelmar::fuzz {

[[noreturn]] inline void Fault(std::string_view what,
                               std::source_location where = std::source_location::current()) {
  std::fprintf(stderr, "\n*** %s:%u: %.*s\n", where.file_name(), static_cast<unsigned>(where.line()),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

// what is the text, or a function that makes it: then the text is only
// made when the check fails, which keeps checks in hot loops cheap.
template <typename Text>
void Check(bool holds, Text&& what, std::source_location where = std::source_location::current()) {
  if (holds) return;
  if constexpr (std::is_invocable_v<Text>) {
    Fault(what(), where);
  } else {
    Fault(what, where);
  }
}

}  // namespace kelmar::fuzz
