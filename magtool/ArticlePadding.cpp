/*
 * Tells articles from the other sections by their marker, and pads an article's line to column 79.
 * Padding first walks the line's colour tokens to learn its visible width and the state it ends
 * in, then builds a tail of blanks and cuts it to the bytes left.
 */
#include "magtool/ArticlePadding.h"

#include "files/ColourCodes.h"
#include "files/Line.h"
#include "shell/MagazineFiles.h"

namespace kelmar {

bool IsArticle(std::string_view marker) {
  return marker != kCoverMarker && marker != kBackgroundMarker && marker != kGoodbyeMarker &&
         marker != kContentsMarker;
}

PaddedLine PadArticleLine(std::string_view line) {
  PaddedLine padded{std::string(line), true};
  // Text past the kept bytes is never shown, so it must not count towards the width.
  const std::string_view kept = line.substr(0, Line::kMaxLength);
  int width = 0, foreground = 7, background = 0;
  bool lone_at = false, cut_code = false;
  ForEachColourToken(kept, [&](const ColourToken& token) {
    if (token.kind == ColourToken::Kind::kText) {
      width += static_cast<int>(token.bytes.size());
      lone_at = token.bytes.size() == 1 && token.bytes[0] == kColourCodeStart;
      return;
    }
    lone_at = false;
    // A whole code such as "@X07" has four bytes; a shorter token is one cut off.
    cut_code = token.bytes.size() < 4;
    if (token.background) background = *token.background;
    if (token.foreground) foreground = *token.foreground;
  });
  if (width >= kPaddedWidth) return padded;
  if (cut_code || line.size() >= Line::kMaxLength) {
    padded.reaches = false;
    return padded;
  }
  int blanks = kPaddedWidth - width;
  std::string tail;
  if (lone_at) {
    tail += ' ';  // "@" and a blank are a pair the renderer shows as both
    --blanks;
  }
  const std::size_t paired = tail.size();
  if (blanks > 0 && (foreground != 7 || background != 0)) tail += "@X07";
  tail.append(static_cast<std::size_t>(blanks), ' ');
  const std::size_t room = Line::kMaxLength - line.size();
  if (tail.size() > room) {
    padded.reaches = false;
    // Blanks are left out from the end; the colour code goes whole or with
    // every blank after it.
    const bool coded = tail.size() > paired && tail[paired] == kColourCodeStart;
    // A code is worth keeping only with at least one blank after it: with no paired blank, room
    // for 4 bytes adds nothing, while room for 5 adds "@X07" and one blank.
    tail.resize(coded && room < paired + 5 ? paired : room);
  }
  padded.text += tail;
  return padded;
}

}  // namespace kelmar
