/*
 * Places the 720x400 picture in a window of a given size and decides how it is scaled. Square
 * pixels take a whole factor where one fits; otherwise the picture fills the largest rectangle of
 * its shape, and smooth tells the drawing code that whole multiples alone do not reach that size.
 */
#include "platform/window/WindowLayout.h"

#include <algorithm>

#include "vga/TextModeRenderer.h"

namespace kelmar {

namespace {

constexpr PictureSize kDots{kVgaWidth, kVgaHeight};

// The largest width:height rectangle that fits the window, centred.
PixelRect Fit(int window_width, int window_height, int width, int height) {
  const PictureSize size = LargestOfShape({window_width, window_height}, {width, height});
  return {(window_width - size.width) / 2, (window_height - size.height) / 2, size.width, size.height};
}

}  // namespace

WindowLayout LayOut(int window_width, int window_height, WindowShape shape) {
  window_width = std::max(1, window_width);
  window_height = std::max(1, window_height);
  WindowLayout layout;
  if (shape == WindowShape::kSquarePixels) {
    const int factor = WholeScaleThatFits({window_width, window_height}, kDots, shape);
    if (factor >= 1) {
      // At factor 2 in a 1500x900 window the picture is 1440x800 at (30, 50).
      layout.picture = {(window_width - kVgaWidth * factor) / 2, (window_height - kVgaHeight * factor) / 2,
                        kVgaWidth * factor, kVgaHeight * factor};
      layout.prescale_x = layout.prescale_y = factor;
      return layout;
    }
    layout.picture = Fit(window_width, window_height, kVgaWidth, kVgaHeight);
  } else {
    const PictureSize crt = ShapedSize(kDots, shape);
    layout.picture = Fit(window_width, window_height, crt.width, crt.height);
    // Rounded down, each axis by itself, and at least 1: a 1600x1200 picture gives 2 and 3, so
    // 1440x1200, and is smoothed for the remaining width.
    layout.prescale_x = std::max(1, layout.picture.width / kVgaWidth);
    layout.prescale_y = std::max(1, layout.picture.height / kVgaHeight);
  }
  layout.smooth = layout.picture.width != kVgaWidth * layout.prescale_x ||
                  layout.picture.height != kVgaHeight * layout.prescale_y;
  return layout;
}

}  // namespace kelmar
