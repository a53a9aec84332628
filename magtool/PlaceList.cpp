/*
 * Gathers places for a one-line message, keeping the text of the first kShown but counting them
 * all, so that Text can say how many it leaves out.
 */
#include "magtool/PlaceList.h"

namespace kelmar {

void PlaceList::Add(std::string place) {
  if (shown_.size() < kShown) shown_.push_back(std::move(place));
  ++count_;
}

std::string PlaceList::Text(std::string_view one, std::string_view many) const {
  std::string text = std::to_string(count_) + " ";
  text += count_ == 1 ? one : many;
  text += ": ";
  const std::size_t more = count_ - shown_.size();
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    // The last place takes "and" only where no "more" follows.
    if (i > 0) text += i + 1 == shown_.size() && more == 0 ? " and " : ", ";
    text += shown_[i];
  }
  if (more > 0) text += " and " + std::to_string(more) + " more";
  return text;
}

}  // namespace kelmar
