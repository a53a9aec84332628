// Bytes the terminal front end's encoder sends per frame: a colourful and
// an every-cell-different 80x25 screen drawn on a cleared terminal, then
// every step of a 64-step fade to black, in each colour mode. True colour
// and 256 colours are held against the lower bound (glyphs, colour codes
// and the shortest cursor move per run of changed cells); palette mode
// against its goal of a few hundred bytes a step, whatever the screen.
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/terminal/BenchScreens.h"
#include "platform/terminal/FrameEncoder.h"

using namespace kelmar;

namespace {

constexpr double kGoal = 1.15;
constexpr std::size_t kPaletteStepGoal = 400;
constexpr ScreenOrigin kOrigin{3, 11};  // centred in 100x30

const char* Verdict(bool met) { return met ? "met" : "missed"; }

// Prints the figures of one screen in one colour mode; false if a goal was missed.
bool Report(ColourMode mode, const char* name, bool every_cell, bool verbose) {
  VideoMemory video;
  if (every_cell) {
    bench::PaintEveryCellDifferent(video);
  } else {
    bench::PaintColourful(video);
  }
  const bool palette = mode == ColourMode::kTerminalPalette;
  Dac dac;
  FrameEncoder encoder(mode);
  encoder.Reset(kOrigin, 100);
  ShownFrame previous = ComposeFrame(video, dac, mode);
  std::string out;
  encoder.Encode(previous, false, out);
  const std::size_t full_bound = bench::LowerBound(nullptr, previous, mode, kOrigin);
  const double full_ratio = double(out.size()) / double(full_bound);
  std::printf("%s, full screen: %zu bytes, bound %zu, ratio %.3f\n", name, out.size(), full_bound, full_ratio);
  std::size_t total = 0, total_bound = 0, largest = 0;
  double worst = 0;
  int worst_level = 0, steps_over = 0;
  for (int level = 62; level >= 0; --level) {
    bench::SetFadeLevel(dac, level);
    const ShownFrame frame = ComposeFrame(video, dac, mode);
    out.clear();
    encoder.Encode(frame, false, out);
    const std::size_t bound = bench::LowerBound(&previous, frame, mode, kOrigin);
    const double ratio = bound ? double(out.size()) / double(bound) : (out.empty() ? 1.0 : 99.0);
    if (verbose) {
      std::printf("  level %2d: %6zu bytes", level, out.size());
      if (!palette) std::printf(", bound %6zu, ratio %.3f", bound, ratio);
      std::printf("\n");
    }
    total += out.size();
    total_bound += bound;
    largest = std::max(largest, out.size());
    if (ratio > kGoal) ++steps_over;
    if (ratio > worst) worst = ratio, worst_level = level;
    previous = frame;
  }
  std::printf("%s, 63 fade steps: %zu bytes in all, %.0f a step on average, at most %zu", name, total,
              double(total) / 63, largest);
  if (palette) {
    const bool met = largest <= kPaletteStepGoal;
    std::printf(" (goal <= %zu a step: %s)\n", kPaletteStepGoal, Verdict(met));
    return met;
  }
  const double fade_ratio = double(total) / double(total_bound);
  std::printf("; bound %zu, ratio %.3f\n", total_bound, fade_ratio);
  std::printf("%s, single steps over %.2f: %d of 63 (goal: none: %s), worst level %d at %.3f\n", name, kGoal,
              steps_over, Verdict(steps_over == 0), worst_level, worst);
  return full_ratio <= kGoal && fade_ratio <= kGoal && steps_over == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
  bool met = true;
  for (bool every_cell : {false, true}) {
    std::printf("%s screen\n", every_cell ? "every-cell-different" : "colourful");
    met = Report(ColourMode::kTerminalPalette, "  palette    ", every_cell, verbose) && met;
    met = Report(ColourMode::kTrueColour, "  true colour", every_cell, verbose) && met;
    met = Report(ColourMode::kPalette256, "  256 colours", every_cell, verbose) && met;
  }
  std::printf("bytes per frame: goals %s\n", Verdict(met));
  return met ? 0 : 1;
}
