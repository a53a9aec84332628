// Where the picture goes in windows of every size and shape.
#include <gtest/gtest.h>

#include "platform/window/WindowLayout.h"

namespace kelmar {
namespace {

TEST(WindowLayout, WholeFactorsLetterboxedOrTheLargest4by3) {
  using Shape = WindowShape;
  const struct {
    int width, height;
    Shape shape;
    WindowLayout layout;
  } cases[] = {
      {720, 400, Shape::kSquarePixels, {{0, 0, 720, 400}, 1, 1, false}},
      // Not a whole multiple: the largest one that fits, in black.
      {1000, 700, Shape::kSquarePixels, {{140, 150, 720, 400}, 1, 1, false}},
      {1920, 1080, Shape::kSquarePixels, {{240, 140, 1440, 800}, 2, 2, false}},
      {3000, 1300, Shape::kSquarePixels, {{420, 50, 2160, 1200}, 3, 3, false}},
      // Smaller than the VGA: the same shape, smoothed.
      {600, 400, Shape::kSquarePixels, {{0, 33, 600, 333}, 1, 1, true}},
      // A CRT: 4:3, sharp whole factors first, smoothed the rest of the way.
      {1024, 768, Shape::kCrt, {{0, 0, 1024, 768}, 1, 1, true}},
      {1920, 1080, Shape::kCrt, {{240, 0, 1440, 1080}, 2, 2, true}},
      {1440, 1200, Shape::kCrt, {{0, 60, 1440, 1080}, 2, 2, true}},
      {640, 480, Shape::kCrt, {{0, 0, 640, 480}, 1, 1, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LayOut(c.width, c.height, c.shape), c.layout) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace kelmar
