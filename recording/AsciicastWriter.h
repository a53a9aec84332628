#pragma once
// A terminal session as asciinema's recording, asciicast version 2: a header
// line, then one line `[seconds, "o", text]` for each write to the terminal.
// The file is written a whole line at a time and each line goes out as it
// comes, so a recording cut off anywhere (a signal, a full disk) plays up to
// where it stopped.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Dac.h"
#include "platform/VideoMemory.h"

namespace kelmar {

// The colours a player draws the default and the 16 indexed colours in.
struct AsciicastTheme {
  Rgb888 foreground, background;
  std::array<Rgb888, 16> palette{};
};

// The VGA's text colours as the DAC shows them: the 16 in their order,
// light grey (7) on black (0) for the defaults.
AsciicastTheme VgaTheme(const Dac& dac = Dac());

struct AsciicastHeader {
  int width = kScreenColumns, height = kScreenRows;
  std::int64_t timestamp = 0;  // Unix time of the recording's start, in seconds
  std::string title;           // UTF-8; left out when empty
  std::string term;            // the TERM the session was drawn for; left out when empty
  AsciicastTheme theme = VgaTheme();
};

// The header line, its line end included.
std::string AsciicastHeaderLine(const AsciicastHeader& header);

// An output event's line: time in milliseconds from the recording's start,
// written as seconds with three decimals; the text as a JSON string.
std::string AsciicastEventLine(Milliseconds time, std::string_view text);

// Writes a recording to a file descriptor that stays the caller's (open
// before, closed after). Each line is one write(2), repeated until it is
// all out; nothing is held back in a buffer. The first write that fails
// stops the recording: what was cut short of the line is cut off the file
// again where it can be (a regular file), `report` gets one message naming
// the recording and the error, and every later call does nothing. The
// writer never throws for a failed write, so whatever is being recorded
// goes on.
class AsciicastWriter {
 public:
  using Report = std::function<void(const std::string& message)>;

  // Writes the header line at once. `name` names the recording in the
  // message: its file name, quoted as the caller shows names.
  AsciicastWriter(int fd, std::string name, const AsciicastHeader& header, Report report);

  // Records text written to the terminal at `time` milliseconds from the
  // start. A time before the last event's is taken as the last's, so the
  // times never fall; empty text records nothing.
  void Output(Milliseconds time, std::string_view text);

  bool Stopped() const { return stopped_; }

 private:
  void Write(const std::string& line, Milliseconds time);

  int fd_;
  std::string name_;
  Report report_;
  Milliseconds last_time_ = 0;
  bool stopped_ = false;
};

}  // namespace kelmar
