#pragma once
// A GIF read back with giflib frame by frame, as a browser shows it: each
// frame's delay, its rectangle, and the whole picture after it.
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace kelmar::testing {

struct GifFrame {
  int delay = 0;  // hundredths
  int left = 0, top = 0, width = 0, height = 0;
  bool own_colours = false;
  std::vector<std::uint8_t> rgb;  // the whole picture after this frame
};

struct ReadGif {
  int width = 0, height = 0;
  bool loops = false;
  std::vector<GifFrame> frames;

  int Total() const {
    return std::accumulate(frames.begin(), frames.end(), 0, [](int sum, const GifFrame& f) { return sum + f.delay; });
  }
};

// Every frame drawn over the ones before (nothing is disposed of), in its
// own colours or the file's. Throws std::runtime_error for what giflib
// cannot read; a frame that is disposed of or has a transparent colour is
// a test failure.
ReadGif Read(const std::string& bytes);

}  // namespace kelmar::testing
