#include "platform/web/WebFrontEnd.h"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/web/ScreenText.h"
#include "platform/web/VgaGlyphs.h"
#include "vga/CursorBlink.h"
#include "vga/VgaCursor.h"
#include "vga/TextModeRenderer.h"

namespace kelmar {

namespace {

// The page wakes a wait at once for a key; without one, a wait still ends
// this often, so that nothing depends on a lost wake-up.
constexpr Milliseconds kLongestWait = 1000;

// The one front end of this page, for the key handler below.
WebFrontEnd* page_front_end = nullptr;

// Gives the thread back to the browser for up to ms milliseconds; a key
// (Module.kelmarWake) ends the wait early. A reader the page has given up
// (for a new magazine) waits for ever and is collected with its instance.
EM_ASYNC_JS(void, WaitOnPage, (int ms), {
  if (Module.kelmarAbandoned) await new Promise(() => {});
  await new Promise(resolve => {
    const timer = setTimeout(wake, ms);
    function wake() {
      clearTimeout(timer);
      Module.kelmarWake = null;
      resolve();
    }
    Module.kelmarWake = wake;
  });
});

// The whole picture (width by height dots), of which only the rectangle
// at x, y (across by down dots) changed since the last.
EM_JS(void, ShowOnPage, (const std::uint8_t* rgba, int width, int height, int x, int y, int across, int down), {
  if (Module.kelmarShow && !Module.kelmarAbandoned) {
    Module.kelmarShow(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height,
                      { x, y, width: across, height: down });
  }
});

// The cells whose dots differ between two pictures, as a rectangle of
// whole cells (columns and rows from 0, end exclusive): the cells that
// changed and the cursor's cell, where it or its blink changed; everything
// when a colour of the DAC changed.
struct CellArea {
  int left = kScreenColumns, top = kScreenRows, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
  void Add(int column, int row) {
    left = std::min(left, column);
    top = std::min(top, row);
    right = std::max(right, column + 1);
    bottom = std::max(bottom, row + 1);
  }
  void AddCursor(const CursorPosition& cursor) {
    if (CursorOnScreen(cursor)) {
      Add(cursor.column - 1, cursor.row - 1);
    }
  }
};

CellArea ChangedCells(const TextScreen& before, bool cursor_before, const TextScreen& after, bool cursor_after) {
  CellArea area;
  if (before.colours != after.colours) {
    area.Add(0, 0);
    area.Add(kScreenColumns - 1, kScreenRows - 1);
    return area;
  }
  for (int i = 0; i < kScreenCells; ++i) {
    if (before.cells[i] != after.cells[i]) area.Add(i % kScreenColumns, i / kScreenColumns);
  }
  if (cursor_before != cursor_after || before.cursor != after.cursor) {
    if (cursor_before) area.AddCursor(before.cursor);
    if (cursor_after) area.AddCursor(after.cursor);
  }
  return area;
}

// The screen's text, for the page's text layer, whenever it changed.
EM_JS(void, TextOnPage, (const char* text), {
  if (Module.kelmarText && !Module.kelmarAbandoned) Module.kelmarText(UTF8ToString(text));
});

EM_JS(void, BeepOnPage, (), {
  if (Module.kelmarBeep) Module.kelmarBeep();
});

}  // namespace

WebFrontEnd::WebFrontEnd(const Clock& clock)
    : clock_(clock), font_(kVgaGlyphs), rgb_(kVgaBytes, 0), rgba_(kVgaBytes / 3 * 4, 0xFF) {
  page_front_end = this;
  // The last picture lands on every end, whatever ended the reader.
  restore_id_ = AddRestoreStep([this] { Draw(std::max<Milliseconds>(0, clock_.Now() - start_)); });
  start_ = clock_.Now();
  Draw(0);
}

WebFrontEnd::~WebFrontEnd() {
  RemoveRestoreStep(restore_id_);
  if (page_front_end == this) page_front_end = nullptr;
}

void WebFrontEnd::Present(const VideoMemory& video, const Dac& dac) {
  // The reader waits right after every present; the picture is drawn then.
  wanted_ = CaptureTextScreen(video, dac);
}

void WebFrontEnd::Beep() { BeepOnPage(); }

bool WebFrontEnd::TakePending(Keyboard& keyboard) {
  bool arrived = false;
  for (const WebKey& key : pending_) {
    if (key.kind == WebKey::Kind::kKey) keyboard.Push(key.key);
    if (key.kind == WebKey::Kind::kBreak) keyboard.RaiseBreak();
    arrived = arrived || key.kind == WebKey::Kind::kKey || key.kind == WebKey::Kind::kBreak;
  }
  pending_.clear();
  return arrived;
}

void WebFrontEnd::WaitForInput(Keyboard& keyboard, Milliseconds deadline) {
  const bool arrived = TakePending(keyboard);
  DrawIfDue();
  const Milliseconds now = clock_.Now();
  // Input that was already there ends only a wait for input: a delay with
  // a key typed ahead, or a break pending, still sleeps to its deadline.
  const bool input_there = !keyboard.Empty() || keyboard.BreakPending();
  if (arrived || now >= deadline || (deadline == kNoDeadline && input_there)) return;
  const Milliseconds wake = std::min({deadline, NextWake(now - start_) + start_, now + kLongestWait});
  WaitOnPage(static_cast<int>(std::max<Milliseconds>(0, wake - now)));
  TakePending(keyboard);
  DrawIfDue();
}

bool WebFrontEnd::PictureDue(Milliseconds t) const {
  return !drawn_ || !(wanted_ == shown_) || CursorOnAt(t) != shown_cursor_on_;
}

Milliseconds WebFrontEnd::NextWake(Milliseconds t) const {
  if (PictureDue(t)) return FrameStart(last_frame_ + 1);
  return NextCursorChange(t);
}

void WebFrontEnd::DrawIfDue() {
  const Milliseconds t = std::max<Milliseconds>(0, clock_.Now() - start_);
  // One picture per refresh frame at the most.
  if (!PictureDue(t) || FrameAt(t) <= last_frame_) return;
  Draw(t);
}

void WebFrontEnd::Draw(Milliseconds t) {
  const bool cursor_on = CursorOnAt(t);
  if (!drawn_ || !(wanted_ == shown_) || cursor_on != shown_cursor_on_) {
    CellArea area = ChangedCells(shown_, shown_cursor_on_, wanted_, cursor_on);
    if (!drawn_) {
      area.Add(0, 0);
      area.Add(kScreenColumns - 1, kScreenRows - 1);
    }
    const bool cells_changed = !drawn_ || shown_.cells != wanted_.cells;
    shown_ = wanted_;
    shown_cursor_on_ = cursor_on;
    // The text changes with the cells only, never with the cursor's blink.
    if (std::string text = cells_changed ? ScreenText(shown_.cells) : std::string(); cells_changed && text != text_) {
      text_ = std::move(text);
      TextOnPage(text_.c_str());
    }
    if (!area.Empty()) {
      RenderTextMode(shown_, cursor_on, font_, rgb_);
      // Only the changed cells' dots are copied and put on the page; the
      // rest of the picture is the last one's.
      const int x = area.left * kCellWidth, width = (area.right - area.left) * kCellWidth;
      for (int y = area.top * kCellHeight; y < area.bottom * kCellHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kVgaWidth;
        for (std::size_t dot = row + x; dot < row + x + width; ++dot) {
          rgba_[dot * 4] = rgb_[dot * 3];
          rgba_[dot * 4 + 1] = rgb_[dot * 3 + 1];
          rgba_[dot * 4 + 2] = rgb_[dot * 3 + 2];
        }
      }
      ShowOnPage(rgba_.data(), kVgaWidth, kVgaHeight, x, area.top * kCellHeight, width,
                 (area.bottom - area.top) * kCellHeight);
    }
  }
  drawn_ = true;
  last_frame_ = FrameAt(t);
}

}  // namespace kelmar

// The page's keydown handler: the key value, the code and the modifiers
// (bit 0 Shift, bit 1 Alt, bit 2 Ctrl) of the event. Returns what the key
// is (WebKey::Kind), so the page can act on Alt+Enter itself.
extern "C" EMSCRIPTEN_KEEPALIVE int kelmar_key(const char* key, const char* code, int modifiers) {
  using namespace kelmar;
  const KeyModifiers held{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0};
  const WebKey mapped = MapBrowserKey(key ? key : "", code ? code : "", held);
  if (page_front_end && (mapped.kind == WebKey::Kind::kKey || mapped.kind == WebKey::Kind::kBreak)) {
    page_front_end->Deliver(mapped);
  }
  return static_cast<int>(mapped.kind);
}
