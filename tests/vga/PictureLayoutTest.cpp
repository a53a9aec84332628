// How large the picture is shown: the whole multiples that fit a room, and
// the smooth picture of its shape where none does well.
#include <gtest/gtest.h>

#include <ostream>

#include "vga/PictureLayout.h"

namespace kelmar {

void PrintTo(const PictureSize& size, std::ostream* out) { *out << size.width << "x" << size.height; }
void PrintTo(const PictureFit& fit, std::ostream* out) {
  PrintTo(fit.size, out);
  *out << (fit.smooth ? " smooth" : " sharp");
}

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

TEST(PictureLayout, TallPicturesKeepTheShapeOfOneScreenAndShowEveryLine) {
  constexpr PictureSize kScreen{720, 400};
  EXPECT_EQ(ShapedLines(400, kScreen, PictureShape::kCrt), 540u);
  EXPECT_EQ(ShapedLines(3 * 400, kScreen, PictureShape::kCrt), 3 * 540u);
  EXPECT_EQ(ShapedLines(16, kScreen, PictureShape::kCrt), 21u);  // one row of cells
  EXPECT_EQ(ShapedLines(1234, kScreen, PictureShape::kSquarePixels), 1234u);
  EXPECT_EQ(DotLineShown(1234, kScreen, PictureShape::kSquarePixels), 1234u);

  // Over two screens of the 4:3 shape each line of dots shows once or
  // twice, in order, and the second screen's lines as the first's.
  std::uint64_t next = 0;
  for (std::uint64_t y = 0; y < 2 * 540; ++y) {
    const std::uint64_t shown = DotLineShown(y, kScreen, PictureShape::kCrt);
    ASSERT_TRUE(shown == next || shown + 1 == next) << "line " << y << " shows " << shown;
    if (shown == next) ++next;
    if (y >= 540) {
      EXPECT_EQ(shown, 400 + DotLineShown(y - 540, kScreen, PictureShape::kCrt)) << y;
    }
  }
  EXPECT_EQ(next, 800u);
}

TEST(PictureLayout, AWholeScaleWhereItFillsFourFifthsElseTheLargestOfTheShapeSmoothed) {
  constexpr PictureSize kDots{720, 400};
  using Shape = PictureShape;
  const struct {
    PictureSize room;
    Shape shape;
    bool any_scale;
    PictureFit fit;
  } cases[] = {
      {{1600, 1170}, Shape::kSquarePixels, false, {{1440, 800}, false}},
      {{3840, 2100}, Shape::kSquarePixels, false, {{3600, 2000}, false}},
      {{2200, 1650}, Shape::kCrt, false, {{2160, 1620}, false}},
      // A laptop's window: scale 1 would fill half of it.
      {{1366, 738}, Shape::kSquarePixels, false, {{1328, 738}, true}},
      {{1920, 1050}, Shape::kCrt, false, {{1400, 1050}, true}},
      // Exactly four fifths is still whole; a pixel more room is not.
      {{900, 1000}, Shape::kSquarePixels, false, {{720, 400}, false}},
      {{901, 1000}, Shape::kSquarePixels, false, {{901, 501}, true}},
      // Below scale 1: a phone held upright, at two device pixels a CSS pixel.
      {{640, 1000}, Shape::kSquarePixels, false, {{640, 356}, true}},
      {{640, 1000}, Shape::kCrt, false, {{640, 480}, true}},
      // Any scale asked for.
      {{1600, 1170}, Shape::kSquarePixels, true, {{1600, 889}, true}},
      // No room at all still gets a pixel.
      {{0, 0}, Shape::kSquarePixels, false, {{1, 1}, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitPicture(c.room, kDots, c.shape, c.any_scale), c.fit) << c.room.width << "x" << c.room.height;
  }
}

}  // namespace
}  // namespace kelmar
