// The page's picture layout: the rule the window uses for the picture's
// size (vga/PictureLayout), built as a wasm of its own with no JavaScript
// around it, so the page can lay the canvas out at any time, before a
// reader runs and after it has ended. The page hands in the stage's room
// in device pixels (its CSS pixels times the device pixel ratio) and the
// canvas's dots, and gets the canvas's size in device pixels back, and
// whether it is smoothed.
#include "vga/PictureLayout.h"

namespace {

// crt: 0 for square pixels, anything else for the 4:3 of a monitor;
// any_scale: anything but 0 for a smooth picture of any size.
kelmar::PictureFit Fit(int room_width, int room_height, int dots_width, int dots_height, int crt, int any_scale) {
  using kelmar::PictureShape;
  return kelmar::FitPicture({room_width, room_height}, {dots_width, dots_height},
                            crt ? PictureShape::kCrt : PictureShape::kSquarePixels, any_scale != 0);
}

}  // namespace

extern "C" int kelmar_picture_width(int room_width, int room_height, int dots_width, int dots_height, int crt,
                                    int any_scale) {
  return Fit(room_width, room_height, dots_width, dots_height, crt, any_scale).size.width;
}

extern "C" int kelmar_picture_height(int room_width, int room_height, int dots_width, int dots_height, int crt,
                                     int any_scale) {
  return Fit(room_width, room_height, dots_width, dots_height, crt, any_scale).size.height;
}

extern "C" int kelmar_picture_smooth(int room_width, int room_height, int dots_width, int dots_height, int crt,
                                     int any_scale) {
  return Fit(room_width, room_height, dots_width, dots_height, crt, any_scale).smooth ? 1 : 0;
}
