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

}  // namespace kelmar
