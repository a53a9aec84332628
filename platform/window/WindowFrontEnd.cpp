#include "platform/window/WindowFrontEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/window/DisplayLoss.h"
#include "platform/window/Screenshot.h"
#include "platform/window/WindowKeys.h"
#include "platform/window/WindowProblem.h"
#include "process/EndSignals.h"
#include "process/ProgramEnd.h"
#include "vga/CursorBlink.h"
#include "vga/TextModeRenderer.h"

namespace kelmar {

namespace {

// Signals cannot wake SDL's wait, so it waits in slices no longer than this.
constexpr Milliseconds kLongestWait = 50;
// Room assumed when SDL cannot say how large the screen is.
constexpr int kFallbackRoomWidth = 1024, kFallbackRoomHeight = 768;

// The one window whose display's loss ends the program.
WindowFrontEnd* display_owner = nullptr;

std::string SdlError(const std::string& what) { return what + ": " + SDL_GetError(); }

void SendToNowhere(int fd) {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, fd);
  ::close(null);
}

// The video drivers that draw into memory only.
bool IsInvisibleDriver(const char* driver) {
  return driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
}

// Standard error sent to /dev/null for the life of the object.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

}  // namespace

WindowFrontEnd::WindowFrontEnd(const Clock& clock, WindowOptions options)
    : clock_(clock),
      shape_(options.shape),
      program_(options.program),
      font_(LoadVgaFont(options.font_path)),
      pixels_(kVgaBytes, 0) {
  // Without this hint SDL takes SIGINT and SIGTERM for a quit event; here
  // they are Ctrl-Break, like everywhere else in the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A reader left open on a page is no reason to keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  {
    // The display libraries that SDL tries in turn may complain on the
    // terminal about the ones that are not there.
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowProblem(SdlError("cannot open a window"));
  }
  if (!std::getenv("SDL_VIDEODRIVER") && IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
    // Without a display SDL falls back to drawing into memory: a reader
    // nobody can see. Unless that was asked for, say so and end.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowProblem("no display: set DISPLAY or WAYLAND_DISPLAY, or run it in a terminal");
  }
  restore_id_ = AddRestoreStep([this] { Restore(); });
  try {
    Open();
  } catch (...) {
    Restore();
    RemoveRestoreStep(restore_id_);
    throw;
  }
  // Nothing of the window needs undoing in a fatal signal's handler: the
  // display server closes it with the connection. Resizing and job control
  // are the desktop's, not signals.
  end_signals::Install({}, nullptr);
  start_ = clock_.Now();
  Draw(0);
}

WindowFrontEnd::~WindowFrontEnd() {
  Restore();
  RemoveRestoreStep(restore_id_);
}

void WindowFrontEnd::Open() {
  SDL_Rect room{0, 0, kFallbackRoomWidth, kFallbackRoomHeight};
  if (SDL_GetDisplayUsableBounds(0, &room) != 0 || room.w <= 0 || room.h <= 0) {
    room = {0, 0, kFallbackRoomWidth, kFallbackRoomHeight};
  }
  // The largest whole multiple of the picture that the screen holds.
  const PictureSize size = LargestWholeMultiple({room.w, room.h}, {kVgaWidth, kVgaHeight}, shape_);
  window_ = SDL_CreateWindow(kProgramName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw WindowProblem(SdlError("cannot open a window"));
  window_id_ = SDL_GetWindowID(window_);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "x11" && CatchDisplayLoss(&WindowFrontEnd::OnDisplayLost)) {
    display_owner = this;
  }
  // No vertical sync: presenting never waits for the monitor, so drawing
  // cannot hold the reader up.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) throw WindowProblem(SdlError("cannot draw in the window"));
  if (!CreateTextures()) throw WindowProblem(SdlError("cannot draw in the window"));
  SDL_StartTextInput();
}

bool WindowFrontEnd::CreateTextures() {
  if (screen_texture_) SDL_DestroyTexture(screen_texture_);
  if (prescaled_texture_) SDL_DestroyTexture(prescaled_texture_);
  prescaled_texture_ = nullptr;
  prescaled_width_ = prescaled_height_ = 0;
  screen_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kVgaWidth,
                                      kVgaHeight);
  if (!screen_texture_) return false;
  SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeNearest);
  SDL_UpdateTexture(screen_texture_, nullptr, pixels_.data(), kVgaWidth * 3);
  return true;
}

void WindowFrontEnd::Restore() {
  if (restored_) return;
  restored_ = true;
  end_signals::Uninstall();
  if (display_owner == this) display_owner = nullptr;
  if (ended_ == RunEnd::kDisplayLost) {
    // Nothing of the window can be undone without its display, and SDL's
    // video may not be entered again.
    SendToNowhere(STDOUT_FILENO);
    return;
  }
  if (prescaled_texture_) SDL_DestroyTexture(prescaled_texture_);
  if (screen_texture_) SDL_DestroyTexture(screen_texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  prescaled_texture_ = screen_texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The audio device may still be open; the last one out ends SDL.
  if (SDL_WasInit(0) == 0) SDL_Quit();
  // Closed by the person: the break's report is not for them. Hung up:
  // the terminal that would take it is gone.
  if (ended_ == RunEnd::kWindowClosed || ended_ == RunEnd::kTerminalLost) SendToNowhere(STDOUT_FILENO);
  if (ended_ == RunEnd::kTerminalLost) SendToNowhere(STDERR_FILENO);
}

void WindowFrontEnd::OnDisplayLost() {
  if (display_owner) display_owner->LoseDisplay();
  EndProgram(1, "");
}

void WindowFrontEnd::LoseDisplay() {
  NoteEnd(RunEnd::kDisplayLost);
  RunRestoreSteps();
  const std::string line = program_ + ": lost the display\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  EndProgram(1, "");
}

void WindowFrontEnd::Present(const VideoMemory& video, const Dac& dac) {
  // The reader waits right after every present; the picture is drawn then.
  wanted_ = CaptureTextScreen(video, dac);
}

void WindowFrontEnd::Beep() {
  if (!restored_) SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
}

void WindowFrontEnd::WaitForInput(Keyboard& keyboard, Milliseconds deadline) {
  const bool arrived = Poll(keyboard);
  DrawIfDue();
  const Milliseconds now = clock_.Now();
  // Input that was already there ends only a wait for input: a delay with
  // a key typed ahead, or a break pending, still sleeps to its deadline.
  const bool input_there = !keyboard.Empty() || keyboard.BreakPending();
  if (arrived || now >= deadline || (deadline == kNoDeadline && input_there)) return;
  const Milliseconds wake = std::min({deadline, NextWake(now - start_) + start_, now + kLongestWait});
  if (wake > now) SDL_WaitEventTimeout(nullptr, static_cast<int>(wake - now));
  Poll(keyboard);
  DrawIfDue();
}

bool WindowFrontEnd::Poll(Keyboard& keyboard) {
  const bool break_before = keyboard.BreakPending();
  bool keys = false;
  const end_signals::Pending pending = end_signals::TakePending();
  if (pending.interrupt || pending.hangup) {
    NoteEnd(pending.hangup ? RunEnd::kTerminalLost : RunEnd::kSignal);
    keyboard.RaiseBreak();
  }
  if (!restored_) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) keys = Handle(event, keyboard) || keys;
    // Like closing the terminal the reader runs in: the break stays
    // raised however often the reader asks.
    if (ended_ == RunEnd::kWindowClosed) keyboard.RaiseBreak();
  }
  return keys || (keyboard.BreakPending() && !break_before);
}

bool WindowFrontEnd::Handle(const SDL_Event& event, Keyboard& keyboard) {
  switch (event.type) {
    case SDL_QUIT:
      NoteEnd(RunEnd::kWindowClosed);
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != window_id_) return false;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: NoteEnd(RunEnd::kWindowClosed); return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: repaint_ = true; return false;
        default: return false;
      }
    case SDL_RENDER_DEVICE_RESET:
      // The renderer lost every texture. Without one the window stays
      // black, and the reader runs on regardless.
      CreateTextures();
      repaint_ = true;
      return false;
    case SDL_RENDER_TARGETS_RESET:
      repaint_ = true;
      return false;
    case SDL_KEYDOWN: {
      const WindowKey key = MapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      drop_text_ = key.kind != WindowKey::Kind::kText;
      switch (key.kind) {
        case WindowKey::Kind::kKey:
          if (!keyboard.Push(key.key)) Beep();
          return true;
        case WindowKey::Kind::kBreak:
          NoteEnd(RunEnd::kBreakKey);
          keyboard.RaiseBreak();
          return false;
        case WindowKey::Kind::kToggleFullScreen:
          if (!event.key.repeat) ToggleFullScreen();
          return false;
        case WindowKey::Kind::kScreenshot:
          if (!event.key.repeat) TakeScreenshot();
          return false;
        case WindowKey::Kind::kText:
        case WindowKey::Kind::kIgnored: return false;
      }
      return false;
    }
    case SDL_TEXTINPUT: {
      if (drop_text_) return false;
      const std::vector<KeyStroke> keys = MapTextInput(event.text.text);
      for (const KeyStroke& key : keys) {
        if (!keyboard.Push(key)) Beep();
      }
      return !keys.empty();
    }
    default:
      return false;
  }
}

void WindowFrontEnd::TakeScreenshot() {
  // The screen as the window shows it now, cursor and all; the reader's
  // screen stays as it is, and a failure goes to the terminal behind.
  const std::vector<std::uint8_t> picture =
      RenderTextMode(wanted_, CursorOnAt(std::max<Milliseconds>(0, clock_.Now() - start_)), font_);
  std::string error;
  if (!SaveScreenshot(picture, ScreenshotDirectory(), error)) {
    const std::string line = program_ + ": cannot save the screenshot: " + error + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
  }
}

bool WindowFrontEnd::FullScreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void WindowFrontEnd::ToggleFullScreen() {
  const bool full = !FullScreen();
  SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
  repaint_ = true;
}

bool WindowFrontEnd::PictureDue(Milliseconds t) const {
  return repaint_ || !(wanted_ == shown_) || CursorOnAt(t) != shown_cursor_on_;
}

Milliseconds WindowFrontEnd::NextWake(Milliseconds t) const {
  if (PictureDue(t)) return FrameStart(last_frame_ + 1);
  return NextCursorChange(t);
}

void WindowFrontEnd::DrawIfDue() {
  if (restored_) return;
  const Milliseconds t = std::max<Milliseconds>(0, clock_.Now() - start_);
  // One picture per refresh frame at the most.
  if (!PictureDue(t) || FrameAt(t) <= last_frame_) return;
  Draw(t);
}

void WindowFrontEnd::Draw(Milliseconds t) {
  const bool cursor_on = CursorOnAt(t);
  if (!drawn_ || !(wanted_ == shown_) || cursor_on != shown_cursor_on_) {
    shown_ = wanted_;
    shown_cursor_on_ = cursor_on;
    RenderTextMode(shown_, cursor_on, font_, pixels_);
    SDL_UpdateTexture(screen_texture_, nullptr, pixels_.data(), kVgaWidth * 3);
  }
  drawn_ = true;
  repaint_ = false;
  last_frame_ = FrameAt(t);
  Compose();
  SDL_RenderPresent(renderer_);
}

void WindowFrontEnd::Compose() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const WindowLayout layout = LayOut(width, height, shape_);
  const SDL_Rect picture{layout.picture.x, layout.picture.y, layout.picture.width, layout.picture.height};

  SDL_Texture* source = screen_texture_;
  if (layout.smooth) {
    const int prescaled_width = kVgaWidth * layout.prescale_x;
    const int prescaled_height = kVgaHeight * layout.prescale_y;
    if (SDL_RenderTargetSupported(renderer_) &&
        (prescaled_texture_ == nullptr || prescaled_width != prescaled_width_ ||
         prescaled_height != prescaled_height_)) {
      if (prescaled_texture_) SDL_DestroyTexture(prescaled_texture_);
      prescaled_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                             prescaled_width, prescaled_height);
      prescaled_width_ = prescaled_width;
      prescaled_height_ = prescaled_height;
      if (prescaled_texture_) SDL_SetTextureScaleMode(prescaled_texture_, SDL_ScaleModeLinear);
    }
    if (prescaled_texture_ && SDL_SetRenderTarget(renderer_, prescaled_texture_) == 0) {
      SDL_RenderCopy(renderer_, screen_texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = prescaled_texture_;
    } else {
      // No render targets: smooth straight from the dots.
      SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeLinear);
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &picture);
  SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeNearest);
}

WindowPicture WindowFrontEnd::ReadBack() {
  WindowPicture picture;
  if (restored_) return picture;
  SDL_GetRendererOutputSize(renderer_, &picture.width, &picture.height);
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  // The back buffer is undefined after a present: draw the same picture
  // again and read it before it goes out.
  Compose();
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, picture.rgb.data(), picture.width * 3);
  SDL_RenderPresent(renderer_);
  return picture;
}

}  // namespace kelmar
