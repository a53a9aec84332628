// Bytes the terminal front end's encoder sends per frame, against the
// lower bound: a colourful 80x25 screen drawn on a cleared terminal, then
// every step of a 64-step fade to black, in both colour modes.
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/terminal/BenchScreens.h"
#include "platform/terminal/FrameEncoder.h"

using namespace kelmar;

namespace {

constexpr double kGoal = 1.15;

const char* Verdict(double ratio) { return ratio <= kGoal ? "met" : "missed"; }

// Prints the figures of one screen in one colour mode; false if a goal was missed.
bool Report(ColourMode mode, const char* name, bool every_cell, bool verbose) {
  VideoMemory video;
  if (every_cell) {
    bench::PaintEveryCellDifferent(video);
  } else {
    bench::PaintColourful(video);
  }
  Dac dac;
  FrameEncoder encoder(mode);
  encoder.Reset({3, 11}, 100);  // centred in 100x30
  ShownFrame previous = ComposeFrame(video, dac, mode);
  std::string out;
  encoder.Encode(previous, false, out);
  const std::size_t full_bound = bench::LowerBound(nullptr, previous, mode);
  const double full_ratio = double(out.size()) / double(full_bound);
  std::printf("%s, full screen: %zu bytes, bound %zu, ratio %.3f (goal <= %.2f: %s)\n", name, out.size(),
              full_bound, full_ratio, kGoal, Verdict(full_ratio));
  std::size_t total = 0, total_bound = 0;
  double worst = 0;
  int worst_level = 0, steps_over = 0;
  for (int level = 62; level >= 0; --level) {
    bench::SetFadeLevel(dac, level);
    const ShownFrame frame = ComposeFrame(video, dac, mode);
    out.clear();
    encoder.Encode(frame, false, out);
    const std::size_t bound = bench::LowerBound(&previous, frame, mode);
    const double ratio = bound ? double(out.size()) / double(bound) : (out.empty() ? 1.0 : 99.0);
    if (verbose) std::printf("  level %2d: %6zu bytes, bound %6zu, ratio %.3f\n", level, out.size(), bound, ratio);
    total += out.size();
    total_bound += bound;
    if (ratio > kGoal) ++steps_over;
    if (ratio > worst) worst = ratio, worst_level = level;
    previous = frame;
  }
  const double fade_ratio = double(total) / double(total_bound);
  std::printf("%s, 63 fade steps: %zu bytes, bound %zu, ratio %.3f (goal <= %.2f: %s)\n", name, total,
              total_bound, fade_ratio, kGoal, Verdict(fade_ratio));
  // A step that changes a few scattered cells pays for the cursor moves
  // between them, which the bound leaves out.
  std::printf("%s, single steps over %.2f: %d of 63 (goal: none), worst level %d at %.3f\n", name, kGoal,
              steps_over, worst_level, worst);
  return full_ratio <= kGoal && fade_ratio <= kGoal && steps_over == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
  bool met = true;
  for (bool every_cell : {false, true}) {
    std::printf("%s screen\n", every_cell ? "every-cell-different" : "colourful");
    met = Report(ColourMode::kTrueColour, "  true colour", every_cell, verbose) && met;
    met = Report(ColourMode::kPalette256, "  256 colours", every_cell, verbose) && met;
  }
  std::printf("bytes per frame: goals %s\n", met ? "met" : "missed");
  return met ? 0 : 1;
}
