#include "vga/PictureLayout.h"

#include <algorithm>

namespace kelmar {

PictureSize ShapedSize(PictureSize dots, PictureShape shape) {
  if (shape == PictureShape::kCrt) return {dots.width, dots.width * 3 / 4};
  return dots;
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

}  // namespace kelmar
