// The page's picture layout: the rule the window uses for the picture's
// size (vga/PictureLayout), built as a wasm of its own with no JavaScript
// around it, so the page can lay the canvas out at any time, before a
// reader runs and after it has ended. The page hands in the stage's room
// and the canvas's dots in CSS pixels, and gets the canvas's size back.
#include "vga/PictureLayout.h"

namespace {

kelmar::PictureSize Size(int room_width, int room_height, int dots_width, int dots_height, int crt) {
  using kelmar::PictureShape;
  return kelmar::LargestWholeMultiple({room_width, room_height}, {dots_width, dots_height},
                                      crt ? PictureShape::kCrt : PictureShape::kSquarePixels);
}

}  // namespace

// crt: 0 for square pixels, anything else for the 4:3 of a monitor.
extern "C" int kelmar_picture_width(int room_width, int room_height, int dots_width, int dots_height, int crt) {
  return Size(room_width, room_height, dots_width, dots_height, crt).width;
}

extern "C" int kelmar_picture_height(int room_width, int room_height, int dots_width, int dots_height, int crt) {
  return Size(room_width, room_height, dots_width, dots_height, crt).height;
}
