/*
 * Builds the lines of a recording as strings and writes them to the descriptor one by one. The
 * constructor sends the header line and Output turns each later text into an event line; both go
 * through Write, which repeats until the line is out. The first failure sets stopped_, after which
 * Output returns at once, and the caller learns of it through report_ or Stopped().
 */
#include "recording/AsciicastWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "recording/JsonString.h"

namespace kelmar {

namespace {

void AppendColour(std::string& out, Rgb888 colour) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '#';
  for (const std::uint8_t part : {colour.red, colour.green, colour.blue}) {
    out += kHex[part >> 4];
    out += kHex[part & 15];
  }
}

// Milliseconds as seconds with three decimals: 1234 as "1.234".
void AppendSeconds(std::string& out, Milliseconds time) {
  time = std::max<Milliseconds>(time, 0);
  std::string millis = std::to_string(time % 1000);
  out += std::to_string(time / 1000);
  out += '.';
  // Without the zeros 1005 ms would read as 1.5: the remainder 5 is padded to 005, which gives
  // 1.005.
  out.append(3 - millis.size(), '0');
  out += millis;
}

}  // namespace

AsciicastTheme VgaTheme(const Dac& dac) {
  AsciicastTheme theme;
  for (int i = 0; i < 16; ++i) theme.palette[static_cast<std::size_t>(i)] = To8bit(dac.TextColour(i));
  theme.foreground = theme.palette[7];
  theme.background = theme.palette[0];
  return theme;
}

std::string AsciicastHeaderLine(const AsciicastHeader& header) {
  std::string line = "{\"version\": 2, \"width\": " + std::to_string(header.width) +
                     ", \"height\": " + std::to_string(header.height) +
                     ", \"timestamp\": " + std::to_string(header.timestamp);
  if (!header.title.empty()) {
    line += ", \"title\": ";
    AppendJsonString(line, header.title);
  }
  if (!header.term.empty()) {
    line += ", \"env\": {\"TERM\": ";
    AppendJsonString(line, header.term);
    line += '}';
  }
  line += ", \"theme\": {\"fg\": \"";
  AppendColour(line, header.theme.foreground);
  line += "\", \"bg\": \"";
  AppendColour(line, header.theme.background);
  line += "\", \"palette\": \"";
  for (std::size_t i = 0; i < header.theme.palette.size(); ++i) {
    if (i > 0) line += ':';
    AppendColour(line, header.theme.palette[i]);
  }
  line += "\"}}\n";
  return line;
}

std::string AsciicastEventLine(Milliseconds time, std::string_view text) {
  std::string line = "[";
  AppendSeconds(line, time);
  line += ", \"o\", ";
  AppendJsonString(line, text);
  line += "]\n";
  return line;
}

AsciicastWriter::AsciicastWriter(int fd, std::string name, const AsciicastHeader& header, Report report)
    : fd_(fd), name_(std::move(name)), report_(std::move(report)) {
  // Must come after the members are set: a failure here already sets stopped_ and calls report_,
  // with 0.000 as the end.
  Write(AsciicastHeaderLine(header), 0);
}

void AsciicastWriter::Output(Milliseconds time, std::string_view text) {
  if (stopped_ || text.empty()) return;
  // After an event at 1500, one given as 1200 is written at 1500 too.
  last_time_ = std::max(last_time_, time);
  Write(AsciicastEventLine(last_time_, text), last_time_);
}

void AsciicastWriter::Write(const std::string& line, Milliseconds time) {
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int error = n < 0 ? errno : ENOSPC;  // a write of nothing: no room
    stopped_ = true;
    if (written > 0) {
      // The part of the line that went out comes off again, so the file
      // ends with a whole line.
      const off_t end = ::lseek(fd_, 0, SEEK_CUR);
      // With 25 bytes of a line out and the position at 1025, the file is cut back to 1000. A pipe
      // has no position, so lseek gives -1, the test fails and nothing is cut. ftruncate leaves
      // the position where it was, hence the second lseek to the new end.
      if (end >= static_cast<off_t>(written) && ::ftruncate(fd_, end - static_cast<off_t>(written)) == 0) {
        ::lseek(fd_, end - static_cast<off_t>(written), SEEK_SET);
      }
    }
    if (report_) {
      std::string seconds;
      AppendSeconds(seconds, time);
      report_("cannot write the recording " + name_ + " (" + std::strerror(error) + "): it ends at " + seconds +
              " s");
    }
    return;
  }
}

}  // namespace kelmar
