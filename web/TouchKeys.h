#pragma once
// Taps, clicks and swipes on the page's picture as the reader's own keys,
// so that what they do is what those keys do.
//
// In a pager (the cover, an article, the goodbye) a tap goes on (Enter),
// or pages up or down on the top or bottom fifth of the screen; a swipe
// moves by lines, or by a page when it runs half the screen or more. In the
// menu, a tap on an entry brings it to the highlight (Up or Down, as
// often as it takes) and a tap on the highlight opens it (Enter); a swipe
// turns the list by lines, never further: the menu's page keys quit.
#include <vector>

#include "platform/Keyboard.h"

namespace kelmar {

// What the reader shows, as far as taps go.
enum class ReaderView {
  kNone,   // nothing yet that a tap could mean
  kPager,
  kMenu,
};

// A tap or click on a screen row (1 to 25).
std::vector<KeyStroke> TapKeys(ReaderView view, int row);

// A vertical swipe over so many rows: positive when the finger went up,
// pushing the text up (on through it), negative when it went down.
std::vector<KeyStroke> SwipeKeys(ReaderView view, int rows);

}  // namespace kelmar
