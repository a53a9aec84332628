#pragma once
// The terminal's answers to the front end's queries. Each kind is told by
// a small recogniser of its own over the bytes at the front of the input,
// which says that they begin a reply of its kind (and how long it is),
// that they may still become one (more bytes decide), or that they are
// none. The input path asks them before it decodes keys, so two rules keep
// them out of the keys' way: no reply has the bytes of a key (the key
// decoder reads each as no key), and a recogniser waits for more only
// where the key decoder waits too.
//
//   primary device attributes (DA1)   ESC [ ? <parameters> c, or CTerm's
//                                     ESC [ = 67;84;101;114;109;<version> c
//                                     (its name in ASCII codes)
//   a mode's state (DECRPM)           ESC [ ? <mode> ; <state> $ y
//   an indexed colour (OSC 4)         ESC ] 4 ; <n> ; <colour> BEL or ST
//                                     (tmux leaves out "<n>;")
//   the cursor position (CPR)         ESC [ <row> ; <column> R
//
// A cursor position on the top row, "ESC [1;<column>R", has the bytes of
// F3 with modifiers ("ESC [1;2R" is Shift+F3) and is read as that key: ask
// for the cursor position with the cursor below the top row.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/terminal/PaletteSequences.h"

namespace kelmar {

struct TerminalReply {
  enum class Kind {
    kModeReport,
    kPrimaryAttributes,
    kPaletteColour,
    kCursorPosition,
  };
  Kind kind = Kind::kModeReport;
  int mode = 0;   // kModeReport: the mode and its state (1 set, 2 reset, ...)
  int value = 0;
  bool cterm = false;       // kPrimaryAttributes: the terminal is CTerm (SyncTERM)
  PaletteAnswer palette{};  // kPaletteColour
  int row = 0;              // kCursorPosition, counted from 1
  int column = 0;
};

struct RecognisedReply {
  enum class Kind {
    kNone,      // no reply of this kind
    kNeedMore,  // the beginning of one, perhaps; nothing consumed
    kReply,
  };
  Kind kind = Kind::kNone;
  std::size_t length = 0;  // kReply: the bytes that are the reply
  TerminalReply reply{};
};

// The longest beginning of a reply waited for: one this long whose end has
// not come is no reply. A reply that ends in a control string must fit in
// it whole; a control sequence that comes whole may be longer.
constexpr std::size_t kLongestReply = 64;

using ReplyRecogniser = RecognisedReply (*)(std::span<const std::uint8_t> bytes);

RecognisedReply RecognisePrimaryAttributes(std::span<const std::uint8_t> bytes);
RecognisedReply RecogniseModeReport(std::span<const std::uint8_t> bytes);
RecognisedReply RecognisePaletteColour(std::span<const std::uint8_t> bytes);
RecognisedReply RecogniseCursorPosition(std::span<const std::uint8_t> bytes);

// Every recogniser above in turn: the reply the bytes begin with, else
// kNeedMore where any of them waits, else kNone.
RecognisedReply RecogniseReply(std::span<const std::uint8_t> bytes);

}  // namespace kelmar
