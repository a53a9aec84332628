#pragma once
// A line of magazine text: 0 to 255 single-byte code page 437 characters.
// Fixed capacity, so reading and copying lines never allocates.
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kelmar {

class Line {
 public:
  static constexpr std::size_t kMaxLength = 255;

  Line() = default;
  // Text longer than 255 characters is cut.
  Line(std::string_view text) { Assign(text); }  // NOLINT: lines are made from text everywhere
  Line(const char* text) : Line(std::string_view(text)) {}

  void Assign(std::string_view text) {
    length_ = text.size() < kMaxLength ? text.size() : kMaxLength;
    std::memcpy(chars_.data(), text.data(), length_);
  }
  void Clear() { length_ = 0; }
  // Appends as much as still fits; returns how many characters were taken.
  std::size_t Append(const char* text, std::size_t count) {
    std::size_t room = kMaxLength - length_;
    std::size_t n = count < room ? count : room;
    std::memcpy(chars_.data() + length_, text, n);
    length_ += n;
    return n;
  }
  bool Full() const { return length_ == kMaxLength; }

  std::string_view View() const { return {chars_.data(), length_}; }
  operator std::string_view() const { return View(); }  // NOLINT
  const char* data() const { return chars_.data(); }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(chars_[i]); }

  // One overload per kind of right-hand side, so that no comparison needs a
  // conversion that another overload could also take.
  friend bool operator==(const Line& a, const Line& b) { return a.View() == b.View(); }
  friend bool operator==(const Line& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const Line& a, const char* b) { return a.View() == std::string_view(b); }

 private:
  std::size_t length_ = 0;
  std::array<char, kMaxLength> chars_;
};

}  // namespace kelmar
