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

void Report(ColourMode mode, const char* name, bool every_cell, bool verbose) {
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
  std::printf("%s, full screen: %zu bytes, bound %zu, ratio %.3f\n", name, out.size(), full_bound,
              double(out.size()) / double(full_bound));
  std::size_t total = 0, total_bound = 0;
  double worst = 0;
  int worst_level = 0;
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
    if (ratio > worst) worst = ratio, worst_level = level;
    previous = frame;
  }
  std::printf("%s, 63 fade steps: %zu bytes, bound %zu, ratio %.3f; worst step level %d at %.3f\n", name,
              total, total_bound, double(total) / double(total_bound), worst_level, worst);
}

}  // namespace

int main(int argc, char** argv) {
  const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
  for (bool every_cell : {false, true}) {
    std::printf("%s screen\n", every_cell ? "every-cell-different" : "colourful");
    Report(ColourMode::kTrueColour, "  true colour", every_cell, verbose);
    Report(ColourMode::kPalette256, "  256 colours", every_cell, verbose);
  }
}
