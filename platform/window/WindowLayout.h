#pragma once
// Where the 720x400 picture goes in a window of any size.
//
// Square pixels (the default): the largest whole multiple of 720x400 that
// fits (vga/PictureLayout's rule), centred, with black around it; every
// VGA dot becomes a k x k block, so nothing is blurred. A window smaller
// than 720x400 gets the largest picture of the same shape, smoothed.
//
// The shape of a CRT: the picture fills the largest 4:3 rectangle that
// fits, as the monitor stretched 400 lines over a 4:3 tube. To keep it
// sharp the dots are first blown up by whole factors (nearest neighbour),
// as close to the final size as they go without passing it, and only that
// is smoothed to the final size.
#include "vga/PictureLayout.h"

namespace kelmar {

using WindowShape = PictureShape;

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct WindowLayout {
  PixelRect picture;          // inside the window; the rest is black
  int prescale_x = 1, prescale_y = 1;  // whole factors of the sharp first step
  bool smooth = false;        // false: the picture is exactly prescaled
  friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

// window_width, window_height: the drawable size in pixels (at least 1).
WindowLayout LayOut(int window_width, int window_height, WindowShape shape);

}  // namespace kelmar
