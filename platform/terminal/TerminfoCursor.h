#pragma once
// What the terminfo entry of $TERM says about moving the cursor, which the
// front end does in every frame.
namespace kelmar {

enum class CursorAddressing {
  kYes,      // the entry has cursor addressing (cup)
  kNo,       // the entry has none: a dumb terminal, a printer
  kUnknown,  // no entry for $TERM: nothing is promised either way
};

// Looks the entry up for the terminal on fd; writes nothing to it.
CursorAddressing TerminfoCursorAddressing(int fd);

}  // namespace kelmar
