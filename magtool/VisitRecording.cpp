/*
 * Chooses a recording's form from its file name and turns a finished visit into the bytes of that
 * form, which the caller writes out.
 */
#include "magtool/VisitRecording.h"

#include "recording/AsciicastWriter.h"
#include "recording/VisitCast.h"
#include "shell/ContentsTitle.h"
#include "vga/VgaFontFile.h"

namespace kelmar {

namespace {

bool EndsWithInAnyCase(std::string_view name, std::string_view ending) {
  // A name that is nothing but the ending, such as ".gif", is refused too.
  if (name.size() <= ending.size()) return false;
  name.remove_prefix(name.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    // Only the name is lowered, and only in ASCII, so the ending must be given in lower case.
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<RecordingForm> RecordingFormOf(std::string_view file_name) {
  if (EndsWithInAnyCase(file_name, ".cast")) return RecordingForm::kCast;
  if (EndsWithInAnyCase(file_name, ".gif")) return RecordingForm::kGif;
  return std::nullopt;
}

std::string CastOfVisit(const ScriptedVisit& visit, std::int64_t timestamp, std::string_view magazine,
                        std::string_view magazine_file) {
  // The bytes are drawn for a terminal like xterm's, in 24-bit colour.
  std::string cast =
      AsciicastHeaderLine(VisitCastHeader(timestamp, ContentsTitle(magazine), magazine_file, "xterm-256color"));
  // The time of the latest event written, updated by the callback and read once Finish has
  // returned.
  Milliseconds last = 0;
  VisitCast events([&](Milliseconds time, std::string_view bytes) {
    cast += AsciicastEventLine(time, bytes);
    last = time;
  });
  for (const TextScreen& screen : visit.screens) events.Frame(screen);
  events.Finish();
  // If the last event came at 4200 ms and the visit ended at 5000, an empty event at 5000 holds
  // the final screen.
  if (visit.end > last) cast += AsciicastEventLine(visit.end, "");
  return cast;
}

std::string GifOfVisit(const ScriptedVisit& visit, const GifRecordingOptions& options) {
  return RecordGif(visit.screens, 0, visit.end, LoadVgaFont(), options);
}

}  // namespace kelmar
