/*
 * Translates a gesture and the current view into a list of keys to press, keeping no state between
 * calls; the list is empty where the gesture means nothing.
 */
#include "web/TouchKeys.h"

#include <algorithm>
#include <cstdlib>

#include "platform/BiosKeys.h"
#include "platform/VideoMemory.h"
#include "shell/ArticleMenu.h"

namespace kelmar {

namespace {

// With 25 rows this is 5: rows 1 to 5 page up, rows 21 to 25 page down.
constexpr int kEdgeRows = kScreenRows / 5;  // the top and bottom fifths

KeyStroke Key(ExtendedKeyId id) { return ExtendedKeyStroke(id, {}); }
KeyStroke Enter() { return *AsciiKeyStroke(0x0D); }

// The sign picks the key: -3 gives three back keys, 0 an empty list.
std::vector<KeyStroke> Repeated(int count, ExtendedKeyId forward, ExtendedKeyId back) {
  return std::vector<KeyStroke>(static_cast<std::size_t>(std::abs(count)), Key(count > 0 ? forward : back));
}

}  // namespace

std::vector<KeyStroke> TapKeys(ReaderView view, int row) {
  if (view == ReaderView::kPager) {
    if (row <= kEdgeRows) return {Key(ExtendedKeyId::kPageUp)};
    if (row > kScreenRows - kEdgeRows) return {Key(ExtendedKeyId::kPageDown)};
    return {Enter()};
  }
  if (view == ReaderView::kMenu) {
    const std::optional<int> moves = MenuMovesToRow(row);
    if (!moves) return {};
    if (*moves == 0) return {Enter()};
    return Repeated(*moves, ExtendedKeyId::kDown, ExtendedKeyId::kUp);
  }
  return {};
}

std::vector<KeyStroke> SwipeKeys(ReaderView view, int rows) {
  if (view == ReaderView::kPager) {
    // 25 / 2 is 12 in integers, so 12 rows already page, while 11 send eleven line keys.
    if (std::abs(rows) >= kScreenRows / 2) return {Key(rows > 0 ? ExtendedKeyId::kPageDown : ExtendedKeyId::kPageUp)};
    return Repeated(rows, ExtendedKeyId::kDown, ExtendedKeyId::kUp);
  }
  if (view == ReaderView::kMenu) {
    // The limit is the distance from the first entry to the last.
    return Repeated(std::clamp(rows, 1 - kMenuEntries, kMenuEntries - 1), ExtendedKeyId::kDown, ExtendedKeyId::kUp);
  }
  return {};
}

}  // namespace kelmar
