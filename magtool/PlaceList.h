#pragma once
// Many places of one finding, said in one line: how many there are and the
// first few, so that a fault on every row of a picture is one warning and
// not a screenful.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

class PlaceList {
 public:
  // How many places a line names before it says how many more there are.
  static constexpr std::size_t kShown = 5;

  void Add(std::string place);
  // The same, the place made by make() only where it is one of those shown,
  // for places that come by the million.
  template <typename Make>
  void AddMade(Make&& make) {
    if (shown_.size() < kShown) shown_.push_back(make());
    ++count_;
  }
  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

  // "1 row: 4", "2 rows: 4 and 9", "14 rows: 1, 2, 3, 4, 5 and 9 more".
  std::string Text(std::string_view one, std::string_view many) const;

 private:
  std::vector<std::string> shown_;
  std::size_t count_ = 0;
};

}  // namespace kelmar
