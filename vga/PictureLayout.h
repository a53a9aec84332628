#pragma once
// How large the VGA's picture is shown in a room (a window, a web page's
// stage): at a whole scale, so that every dot becomes a sharp block, or,
// where no whole scale does well, smoothly at the largest size of its shape.
//
// The picture has two shapes: its own dots with square pixels (9:5 for
// 720x400), or the 4:3 of a monitor, which stretched the same dots over a
// 4:3 tube (720x400 dots show as 720x540).
#include <cstdint>

namespace kelmar {

enum class PictureShape { kSquarePixels, kCrt };

struct PictureSize {
  int width = 0, height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The picture's size at scale 1: the dots themselves, or 4:3 of their width.
PictureSize ShapedSize(PictureSize dots, PictureShape shape);

// A picture of many screens' lines (a long section, one screen under the
// next) in the shape of one screen, with `screen` the size of one screen's
// dots: how many lines its dot lines take (in the 4:3 shape, 400 lines of
// a 720-dot screen take 540), and which line of dots each of those lines
// shows: the one it falls on, so a few lines of dots show twice.
std::uint64_t ShapedLines(std::uint64_t dot_lines, PictureSize screen, PictureShape shape);
std::uint64_t DotLineShown(std::uint64_t shaped_line, PictureSize screen, PictureShape shape);

// The largest whole scale at which the shaped picture fits the room; 0 when
// even scale 1 does not.
int WholeScaleThatFits(PictureSize room, PictureSize dots, PictureShape shape);

// The shaped picture at the largest whole scale that fits the room, and at
// scale 1 in a room too small for it.
PictureSize LargestWholeMultiple(PictureSize room, PictureSize dots, PictureShape shape);

// The largest rectangle of the proportions of shape (width by height) that
// fits the room, its other side rounded to the nearest pixel, at least 1x1.
PictureSize LargestOfShape(PictureSize room, PictureSize shape);

// The picture in a room counted in the screen's own pixels (a web page
// multiplies its CSS pixels by the device pixel ratio): the largest whole
// multiple that fits, as long as it fills at least kWholeScaleFill of what
// the largest picture of its shape would; otherwise, and always with
// any_scale, that largest picture, smoothed.
struct PictureFit {
  PictureSize size;
  bool smooth = false;  // false: every dot is a block of whole pixels
  friend bool operator==(const PictureFit&, const PictureFit&) = default;
};
constexpr int kWholeScaleFillNumerator = 4, kWholeScaleFillDenominator = 5;
PictureFit FitPicture(PictureSize room, PictureSize dots, PictureShape shape, bool any_scale);

}  // namespace kelmar
