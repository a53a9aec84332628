// How large the picture is shown: the whole multiples that fit a room.
#include <gtest/gtest.h>

#include <ostream>

#include "vga/PictureLayout.h"

namespace kelmar {

void PrintTo(const PictureSize& size, std::ostream* out) { *out << size.width << "x" << size.height; }

namespace {

TEST(PictureLayout, TheLargestWholeMultipleThatFitsAtLeastTheShapedDots) {
  constexpr PictureSize kDots{720, 400};
  using Shape = PictureShape;
  const struct {
    PictureSize room;
    Shape shape;
    PictureSize size;
  } cases[] = {
      {{1920, 1050}, Shape::kSquarePixels, {1440, 800}},
      {{3840, 2100}, Shape::kSquarePixels, {3600, 2000}},
      // The 4:3 of a monitor: whole multiples of 720x540.
      {{1920, 1050}, Shape::kCrt, {720, 540}},
      {{3840, 2100}, Shape::kCrt, {2160, 1620}},
      // A room too small for scale 1 still gets the picture at scale 1.
      {{640, 480}, Shape::kSquarePixels, {720, 400}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LargestWholeMultiple(c.room, kDots, c.shape), c.size) << c.room.width << "x" << c.room.height;
  }
}

}  // namespace
}  // namespace kelmar
