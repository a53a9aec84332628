#pragma once
// A scripted visit written as a file to share: an asciicast of the
// terminal's bytes in true colour, or a GIF of the VGA's picture, told
// apart by the file's name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "magtool/ScriptedVisit.h"
#include "recording/GifRecording.h"

namespace kelmar {

enum class RecordingForm { kCast, kGif };

// A name ending in .cast or .gif, in any case; nothing for any other.
std::optional<RecordingForm> RecordingFormOf(std::string_view file_name);

// The asciicast: the header line (the start at `timestamp`, Unix seconds;
// the title of the magazine's own contents, else its file's name), the
// visit's screens as events (see recording/VisitCast.h), and an event of
// no bytes at the visit's end, so that it plays as long as the visit lasted.
std::string CastOfVisit(const ScriptedVisit& visit, std::int64_t timestamp, std::string_view magazine,
                        std::string_view magazine_file);

// The GIF, drawn with the window's font. Throws FontProblem without it.
std::string GifOfVisit(const ScriptedVisit& visit, const GifRecordingOptions& options);

}  // namespace kelmar
