#pragma once
// A visit as an animated GIF of the VGA's picture: each frame is the picture
// the window draws for the screen shown at that moment, by the window's own
// renderer, with the cursor blinking at the adapter's rate, so a change of
// the cursor is a frame too.
//
// GIF counts time in hundredths of a second. Every moment is rounded to its
// hundredth from the start, not every frame's length, so the roundings never
// add up and the whole lasts as long as the visit. No frame is shorter than
// two hundredths (browsers stretch shorter ones to a tenth): where the
// screen changes faster, as in a fade of one DAC step every 10 ms, a frame
// shows the screen of its own starting moment and the screens between are
// left out, so a fade shows every second step, each on time.
//
// After the first, a frame carries only the rectangle of pixels that look
// different, with the colours of its own screen where they are not the
// power-on ones. A GIF's colour table colours only its own frame's pixels,
// so a fade step, which changes the colours of the whole screen, draws the
// whole screen again in the step's colours.
#include <span>
#include <string>

#include "platform/Clock.h"
#include "vga/PictureLayout.h"
#include "vga/TextScreen.h"
#include "vga/VgaFont.h"

namespace kelmar {

// The shortest frame, in hundredths of a second.
inline constexpr int kGifShortestDelay = 2;

struct GifRecordingOptions {
  // The picture's own 720x400 dots, or the 4:3 of a monitor, 720x540, line
  // for line as the png export stretches it.
  PictureShape shape = PictureShape::kSquarePixels;
  // Play again and again (a NETSCAPE2.0 loop block); else once, ending on
  // the last frame.
  bool loop = false;
};

// The GIF of the screens as presented (HeadlessFrontEnd::Frames(): times on
// the reader's clock, in the order shown), from `start`, the moment the
// adapter came on, whose cursor blinks from then (before the first screen
// the picture is black), to `end`, when the visit ended: the last screen
// lasts until then. A visit shorter than two hundredths still lasts two.
// Throws std::invalid_argument for screens whose times fall or an end
// before the start; std::runtime_error when giflib fails.
std::string RecordGif(std::span<const TextScreen> screens, Milliseconds start, Milliseconds end,
                      const VgaFont& font, const GifRecordingOptions& options = {});

}  // namespace kelmar
