#pragma once
// A scripted visit written as words, the way a person says what they press:
// "3s Enter Down Down Enter 2s End PgUp Esc Esc Enter". A key word is one
// keystroke for the headless front end, typed when the reader waits for a
// key; a pause word ("2s", "500ms", "1.5s") is the time before the next
// key, which is one second when no pause says otherwise. Pauses in a row
// add up.
//
// Key words: Enter, Esc, Up, Down, Left, Right, PgUp, PgDn, Home, End and
// Space in any case, and any single printable ASCII character as itself
// ("q", "Q" and "1" are three different keys).
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/headless/HeadlessFrontEnd.h"

namespace kelmar {

// The time before a key that no pause word precedes.
inline constexpr Milliseconds kKeyScriptPause = 1000;
// The longest pause one word may ask for: an hour.
inline constexpr Milliseconds kKeyScriptLongestPause = 3'600'000;

struct KeyScript {
  std::vector<ScriptStep> steps;
  // The time the visit goes on after its last key, counted from that key:
  // the pauses written after it, else the one second before the next key
  // that never comes.
  Milliseconds tail = kKeyScriptPause;
};

// A word that is neither a key nor a pause. what() reads
// `word 3 "Entr" (column 9): not a key or a pause; ...`, the word quoted
// with any byte outside printable ASCII as \xHH.
class KeyScriptError : public std::runtime_error {
 public:
  KeyScriptError(std::size_t word_number, std::size_t column, std::string word, const std::string& why);

  std::size_t WordNumber() const { return word_number_; }  // from 1
  std::size_t Column() const { return column_; }           // from 1, in characters
  const std::string& Word() const { return word_; }

 private:
  std::size_t word_number_;
  std::size_t column_;
  std::string word_;
};

// Reads the words, separated by blanks (spaces, tabs, line ends). Throws
// KeyScriptError for the first word it cannot read.
KeyScript ParseKeyScript(std::string_view text);

}  // namespace kelmar
