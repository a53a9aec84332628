#pragma once
// A reading session written down as it is shown: the terminal front end
// hands over each frame it is given and each wait of the reader's, and the
// session goes into an asciicast (recording/VisitCast.h) with the times of
// the reader's clock. The recording draws in 24-bit colour whatever the
// terminal itself is sent, palette mode included, as players do not follow
// palette sequences. No key is recorded.
//
// The file is valid at every moment: one whole event line at a time, each
// written as it comes (recording/AsciicastWriter.h). A write that fails
// ends the recording, never the reading, with one message to `report`.
// Every end of the program writes out a frame still held back (a restore
// step), and the file stays: it is the user's.
#include <string>

#include "platform/Clock.h"
#include "platform/Dac.h"
#include "platform/VideoMemory.h"
#include "process/RestoreRegistry.h"
#include "recording/AsciicastWriter.h"
#include "recording/VisitCast.h"

namespace kelmar {

class SessionRecorder {
 public:
  // Records to fd, which stays the caller's, from `start` on the reader's
  // clock; the header line goes out at once. `name` names the file in
  // the report.
  SessionRecorder(int fd, std::string name, const AsciicastHeader& header, Milliseconds start,
                  AsciicastWriter::Report report);
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // The screen as presented at `now`.
  void Frame(Milliseconds now, const VideoMemory& video, const Dac& dac);
  // The reader waits until `deadline` (kNoDeadline: for a key).
  void Waiting(Milliseconds deadline);
  // Writes out what is held back; later frames are still recorded.
  void Finish();

 private:
  AsciicastWriter writer_;
  VisitCast cast_;
  Milliseconds start_;
  RestoreId restore_id_;
};

}  // namespace kelmar
