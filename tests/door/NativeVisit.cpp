/*
 * Runs the reader headless in a temporary directory with scripted keys and turns the screens it
 * left into frames for comparison. The script drives the run to its end; only then are the
 * recorded screens read back from the front end, one per step, and composed through a palette of
 * colour indexes and a byte for each glyph.
 */
#include "tests/door/NativeVisit.h"

#include <memory>

#include "platform/Machine.h"
#include "platform/terminal/FrameEncoder.h"
#include "process/ProgramEnd.h"
#include "shell/MagazineFiles.h"
#include "shell/ProgramFlow.h"
#include "tests/support/TempDirectory.h"

namespace kelmar::testing {

namespace {

ShownFrame AsTheDoorShowsIt(const TextScreen& screen) {
  VideoMemory video;
  video.Cells() = screen.cells;
  video.SetCursor(screen.cursor);
  // Every screen that waits for a key stands in the full colours.
  ShownFrame frame = ComposeFrame(video, Dac(), ColourMode::kTerminalPalette);
  for (ShownCell& cell : frame.cells) cell.glyph = AnsiBbsByte(cell.glyph);
  return frame;
}

}  // namespace

std::vector<ShownFrame> NativeScreens(const std::filesystem::path& magazine, std::vector<ScriptStep> keys) {
  // Resolved before the temporary directory is made, so a relative path still means the caller's
  // file.
  const std::filesystem::path source = std::filesystem::absolute(magazine);
  TempDirectory dir;
  std::filesystem::copy_file(source, kMagazineFileName);
  VirtualClock clock;
  // Counted before the move below, which leaves the vector's contents unspecified.
  const std::size_t steps = keys.size();
  HeadlessFrontEnd front(clock, std::move(keys));
  Machine machine(front);
  std::string report;
  {
    ScopedProgramEndHooks hooks(CapturingHooks(report));
    try {
      RunReader(machine, [] { return std::make_unique<SilentMusicPlayer>(); });
    } catch (const ProgramExit&) {
    }
  }
  std::vector<ShownFrame> screens;
  for (std::size_t i = 0; i < steps; ++i) {
    const TextScreen* screen = front.FrameBeforeStep(i);
    // A step without a screen still adds an empty frame, so index i stays the screen before step
    // i.
    screens.push_back(screen ? AsTheDoorShowsIt(*screen) : ShownFrame{});
  }
  if (!front.Frames().empty()) screens.push_back(AsTheDoorShowsIt(front.Frames().back()));
  return screens;
}

}  // namespace kelmar::testing
