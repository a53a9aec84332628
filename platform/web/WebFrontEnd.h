#pragma once
// The emulated PC on a web page, as the window shows it: 720x400 VGA
// pixels through the same TextModeRenderer, put into the page's canvas.
//
// Presenting only copies the screen. The picture is drawn while the reader
// waits, at most once per 70 Hz refresh frame and only when it changed (or
// the cursor blinked), so a fade keeps its time however slow the page is;
// only the cells whose dots changed are copied into the canvas.
// Waits give the browser back its thread (through Asyncify): the page's
// key handler hands keys in with Deliver and wakes the wait at once.
// Every end of the program draws the last screen presented, so the page
// keeps what the reader showed last (the "^C" of a break, the goodbye).
// The page is told the screen's text (ScreenText) whenever it changes.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/FrontEnd.h"
#include "process/RestoreRegistry.h"
#include "platform/web/WebKeys.h"
#include "vga/TextScreen.h"
#include "vga/VgaFont.h"

namespace kelmar {

class WebFrontEnd final : public FrontEnd {
 public:
  explicit WebFrontEnd(const Clock& clock);
  ~WebFrontEnd() override;
  WebFrontEnd(const WebFrontEnd&) = delete;
  WebFrontEnd& operator=(const WebFrontEnd&) = delete;

  void Present(const VideoMemory& video, const Dac& dac) override;
  void WaitForInput(Keyboard& keyboard, Milliseconds deadline) override;
  // The page flashes its frame: there is no speaker.
  void Beep() override;
  const Clock& GetClock() const override { return clock_; }

  // A key from the page, kept until the reader next waits.
  void Deliver(const WebKey& key) { pending_.push_back(key); }

 private:
  // Whether keys or a break reached the keyboard.
  bool TakePending(Keyboard& keyboard);
  bool PictureDue(Milliseconds t) const;
  void DrawIfDue();
  void Draw(Milliseconds t);
  Milliseconds NextWake(Milliseconds t) const;

  const Clock& clock_;
  const VgaFont font_;
  RestoreId restore_id_ = 0;
  std::deque<WebKey> pending_;
  Milliseconds start_ = 0;        // the adapter's first frame
  TextScreen wanted_{};           // the screen as last presented
  TextScreen shown_{};            // the screen of the last picture
  bool shown_cursor_on_ = false;
  bool drawn_ = false;
  Milliseconds last_frame_ = -1;  // the refresh frame of the last picture
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> rgba_;
  std::string text_;              // the screen's text the page was last told
};

}  // namespace kelmar
