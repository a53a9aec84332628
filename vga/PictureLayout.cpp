/*
 * Works out picture sizes in whole numbers. ShapedSize gives the size at scale 1 that the other
 * functions build on, and FitPicture chooses between the largest whole multiple and the largest
 * size of the same shape. Sizes of zero or less are caught before they could become divisors.
 */
#include "vga/PictureLayout.h"

#include <algorithm>

namespace kelmar {

PictureSize ShapedSize(PictureSize dots, PictureShape shape) {
  if (shape == PictureShape::kCrt) return {dots.width, dots.width * 3 / 4};
  return dots;
}

std::uint64_t ShapedLines(std::uint64_t dot_lines, PictureSize screen, PictureShape shape) {
  const PictureSize shaped = ShapedSize(screen, shape);
  if (screen.height <= 0 || shaped.height == screen.height) return dot_lines;
  return dot_lines * static_cast<std::uint64_t>(shaped.height) / static_cast<std::uint64_t>(screen.height);
}

std::uint64_t DotLineShown(std::uint64_t shaped_line, PictureSize screen, PictureShape shape) {
  const PictureSize shaped = ShapedSize(screen, shape);
  if (shaped.height <= 0 || shaped.height == screen.height) return shaped_line;
  return shaped_line * static_cast<std::uint64_t>(screen.height) / static_cast<std::uint64_t>(shaped.height);
}

int WholeScaleThatFits(PictureSize room, PictureSize dots, PictureShape shape) {
  const PictureSize shaped = ShapedSize(dots, shape);
  if (shaped.width <= 0 || shaped.height <= 0) return 0;
  return std::max(0, std::min(room.width / shaped.width, room.height / shaped.height));
}

PictureSize LargestWholeMultiple(PictureSize room, PictureSize dots, PictureShape shape) {
  const PictureSize shaped = ShapedSize(dots, shape);
  const int scale = std::max(1, WholeScaleThatFits(room, dots, shape));
  return {shaped.width * scale, shaped.height * scale};
}

PictureSize LargestOfShape(PictureSize room, PictureSize shape) {
  const long width = std::max(1, room.width), height = std::max(1, room.height);
  const long across = std::max(1, shape.width), down = std::max(1, shape.height);
  // Compares the proportions by cross-multiplying, without fractions. For a 1000x1000 room and a
  // 720x400 shape, 400000 <= 720000, so the width is the limit and the height is (400000 + 360) /
  // 720 = 556.
  if (width * down <= height * across) {
    return {static_cast<int>(width), static_cast<int>(std::max(1L, (width * down + across / 2) / across))};
  }
  return {static_cast<int>(std::max(1L, (height * across + down / 2) / down)), static_cast<int>(height)};
}

PictureFit FitPicture(PictureSize room, PictureSize dots, PictureShape shape, bool any_scale) {
  const PictureSize shaped = ShapedSize(dots, shape);
  const PictureSize largest = LargestOfShape(room, shaped);
  const int scale = WholeScaleThatFits(room, dots, shape);
  const long whole_width = static_cast<long>(shaped.width) * scale;
  // Both sizes have the same proportions, so comparing widths is enough. A 1600x1000 room takes
  // 720x400 at scale 2, as 1440 * 5 >= 1600 * 4; a 1000x1000 room has only scale 1, and 720 * 5 <
  // 1000 * 4, so it gets the smooth 1000x556.
  if (!any_scale && scale >= 1 &&
      whole_width * kWholeScaleFillDenominator >= static_cast<long>(largest.width) * kWholeScaleFillNumerator) {
    return {{shaped.width * scale, shaped.height * scale}, false};
  }
  return {largest, true};
}

}  // namespace kelmar
