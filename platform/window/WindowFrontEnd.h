#pragma once
// The emulated PC in a window of its own, as a VGA in text mode 3 showed
// it: 720x400 pixels in 9x16 cells, refreshed at 70 Hz, with the hardware
// cursor toggled every 8 frames.
//
// Presenting only copies the screen (cells, cursor, the sixteen colours
// through the DAC). The window draws while the reader waits, which it does
// after every present, at its own pace: at most once per 70 Hz frame and
// only when the picture changed, so the reader is never slowed. A screen
// presented too soon after the last picture is drawn when the next refresh
// frame comes; the last one always lands.
//
// Construction opens the window and registers the restore step that
// closes it again; destruction and EndProgram both run it. Closing the
// window is a break that writes nothing: the program ends through its
// usual break path, and whatever it still reports goes nowhere. Losing the
// display (the X server gone, the window killed) ends the program at once:
// the restore steps run, "PROGRAM: lost the display" goes to standard
// error, and the status is 1. Each of these ends, the signals' and the
// break key's too, is reported (Ended) for the program to act on.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FrontEnd.h"
#include "process/ProgramName.h"
#include "process/RestoreRegistry.h"
#include "vga/TextScreen.h"
#include "vga/VgaFont.h"
#include "vga/VgaFontFile.h"
#include "platform/window/WindowLayout.h"

namespace kelmar {

struct WindowOptions {
  WindowShape shape = WindowShape::kSquarePixels;
  std::string font_path = kVgaFontPath;
  // Names the program in the line that says the display was lost.
  std::string program = kProgramName;
};

// The pixels a window shows, 8-bit red, green, blue, row by row.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

class WindowFrontEnd final : public FrontEnd {
 public:
  // Reads the font, starts SDL's video (without its signal handlers) and
  // opens the window. Throws WindowProblem, saying why, if any of it fails;
  // nothing is left taken then.
  explicit WindowFrontEnd(const Clock& clock, WindowOptions options = {});
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  void Present(const VideoMemory& video, const Dac& dac) override;
  // Handles the window's events until the deadline, drawing when a frame
  // is due. Keys go into the keyboard; Ctrl+Pause, closing the window,
  // SIGINT, SIGTERM, SIGQUIT and SIGHUP raise the break; Alt+Enter toggles
  // full screen. Returns after one wait for events at the most, early only
  // for new input or, when waiting without a deadline, input already there.
  void WaitForInput(Keyboard& keyboard, Milliseconds deadline) override;
  // Flashes the window: the window has no sound of its own (the audio
  // device belongs to the music), so a beep is seen, not heard.
  void Beep() override;
  const Clock& GetClock() const override { return clock_; }

  // What the window shows now, read back from the renderer.
  WindowPicture ReadBack();
  // The screen and cursor phase of the last picture drawn.
  const TextScreen& Shown() const { return shown_; }
  bool ShownCursorOn() const { return shown_cursor_on_; }
  bool FullScreen() const;
  // The break key, a signal, the window closed, the terminal behind it
  // gone (SIGHUP) or the display lost.
  RunEnd Ended() const override { return ended_; }
  SDL_Window* Window() const { return window_; }

 private:
  void Open();
  bool CreateTextures();
  void Restore();
  void NoteEnd(RunEnd end) { ended_ = StrongerEnd(ended_, end); }
  [[noreturn]] void LoseDisplay();
  static void OnDisplayLost();
  // Both say whether keys or a new break reached the keyboard.
  bool Handle(const SDL_Event& event, Keyboard& keyboard);
  bool Poll(Keyboard& keyboard);
  void ToggleFullScreen();
  void TakeScreenshot();
  bool PictureDue(Milliseconds t) const;
  void DrawIfDue();
  void Draw(Milliseconds t);
  void Compose();
  Milliseconds NextWake(Milliseconds t) const;

  const Clock& clock_;
  const WindowShape shape_;
  const std::string program_;
  const VgaFont font_;
  RestoreId restore_id_ = 0;
  bool restored_ = false;
  RunEnd ended_ = RunEnd::kNone;

  SDL_Window* window_ = nullptr;
  Uint32 window_id_ = 0;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_texture_ = nullptr;     // 720x400, the dots
  SDL_Texture* prescaled_texture_ = nullptr;  // whole multiples, for smoothing
  int prescaled_width_ = 0, prescaled_height_ = 0;

  Milliseconds start_ = 0;          // the adapter's first frame
  TextScreen wanted_{};             // the screen as last presented
  TextScreen shown_{};              // the screen of the last picture
  bool shown_cursor_on_ = false;
  bool drawn_ = false;
  bool repaint_ = true;             // resized, exposed, or new to full screen
  Milliseconds last_frame_ = -1;    // the frame of the last picture
  std::vector<std::uint8_t> pixels_;
  bool drop_text_ = false;          // the text event of this key press is not typing
};

}  // namespace kelmar
