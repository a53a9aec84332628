/*
 * Passes frames and waits to the cast on a clock that starts at zero, and the cast's output on to
 * the writer.
 */
#include "platform/terminal/SessionRecorder.h"

#include "platform/FrontEnd.h"

namespace kelmar {

SessionRecorder::SessionRecorder(int fd, std::string name, const AsciicastHeader& header, Milliseconds start,
                                 AsciicastWriter::Report report)
    : writer_(fd, std::move(name), header, std::move(report)),
      cast_([this](Milliseconds time, std::string_view bytes) { writer_.Output(time, bytes); }),
      start_(start),
      restore_id_(AddRestoreStep([this] { Finish(); })) {}

SessionRecorder::~SessionRecorder() {
  // Removed first, so that the registry keeps no step that points to a destroyed recorder.
  RemoveRestoreStep(restore_id_);
  Finish();
}

void SessionRecorder::Frame(Milliseconds now, const VideoMemory& video, const Dac& dac) {
  cast_.Frame(CaptureTextScreen(video, dac, now - start_));
}

void SessionRecorder::Waiting(Milliseconds deadline) {
  // kNoDeadline is a marker, not a time, so it must not be shifted.
  cast_.Waiting(deadline == kNoDeadline ? kNoDeadline : deadline - start_);
}

void SessionRecorder::Finish() { cast_.Finish(); }

}  // namespace kelmar
