#pragma once
// What the monkey feeds the reader: random magazines and random key
// scripts, both drawn from one seeded generator, so that every run can be
// made again from its seed.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/HeadlessFrontEnd.h"

namespace kelmar::monkey {

class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // 0 .. n-1, the same on every standard library (unlike the distributions).
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }

 private:
  std::mt19937 engine_;
};

// A magazine of the reader's sections and some strangers, each of them
// perhaps missing, without "=End=" or cut short by a Ctrl-Z, with lines
// that end in CR LF or a lone CR, long lines, colour codes whole and broken,
// and control bytes.
std::string RandomMagazine(Random& random);

// Up to `keys` random keystrokes: the menu and pager keys, leaving keys,
// other characters and extended keys, now and then typed ahead into a fade
// or a break. The script ends in enough leaving keys for any reader that
// still runs to come to its end.
std::vector<ScriptStep> RandomScript(Random& random, int keys);

}  // namespace kelmar::monkey
