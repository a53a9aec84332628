// Taps and swipes on the page as the reader's keys, by what the reader shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/BiosKeys.h"
#include "web/TouchKeys.h"

namespace kelmar {
namespace {

using Id = ExtendedKeyId;
using View = ReaderView;

std::vector<KeyStroke> Keys(int count, Id id) { return std::vector<KeyStroke>(count, ExtendedKeyStroke(id, {})); }
const std::vector<KeyStroke> kEnter = {*AsciiKeyStroke(0x0D)};
const std::vector<KeyStroke> kNothing;

TEST(TouchKeys, ATapIsTheKeyForWhereItLands) {
  const struct {
    View view;
    int row;
    std::vector<KeyStroke> keys;
  } cases[] = {
      // A pager: the top and bottom fifths page, the rest goes on.
      {View::kPager, 1, Keys(1, Id::kPageUp)},
      {View::kPager, 5, Keys(1, Id::kPageUp)},
      {View::kPager, 6, kEnter},
      {View::kPager, 20, kEnter},
      {View::kPager, 21, Keys(1, Id::kPageDown)},
      {View::kPager, 25, Keys(1, Id::kPageDown)},
      // The menu: its entries on rows 12 to 20 turn to the highlight on 16.
      {View::kMenu, 16, kEnter},
      {View::kMenu, 19, Keys(3, Id::kDown)},
      {View::kMenu, 20, Keys(4, Id::kDown)},
      {View::kMenu, 15, Keys(1, Id::kUp)},
      {View::kMenu, 12, Keys(4, Id::kUp)},
      {View::kMenu, 11, kNothing},
      {View::kMenu, 21, kNothing},
      {View::kNone, 12, kNothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TapKeys(c.view, c.row), c.keys) << "row " << c.row << " view " << static_cast<int>(c.view);
  }
}

TEST(TouchKeys, ASwipeMovesByLinesOrAPageInAPagerAndOnlyByLinesInTheMenu) {
  const struct {
    View view;
    int rows;
    std::vector<KeyStroke> keys;
  } cases[] = {
      {View::kPager, 3, Keys(3, Id::kDown)},
      {View::kPager, -2, Keys(2, Id::kUp)},
      {View::kPager, 11, Keys(11, Id::kDown)},
      {View::kPager, 12, Keys(1, Id::kPageDown)},
      {View::kPager, -20, Keys(1, Id::kPageUp)},
      {View::kPager, 0, kNothing},
      // The menu's page keys would quit it.
      {View::kMenu, 2, Keys(2, Id::kDown)},
      {View::kMenu, -30, Keys(11, Id::kUp)},
      {View::kMenu, 30, Keys(11, Id::kDown)},
      {View::kNone, 12, kNothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SwipeKeys(c.view, c.rows), c.keys) << c.rows << " rows, view " << static_cast<int>(c.view);
  }
}

}  // namespace
}  // namespace kelmar
