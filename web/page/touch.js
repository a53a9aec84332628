// Taps, clicks and swipes on the picture, the key bar of touch screens and
// the back gesture, each as keys of the reader's own: the program chooses
// them by what the reader shows (kelmar_tap and kelmar_swipe, by
// web/TouchKeys), so they do what those keys do. A drag of the mouse
// selects the screen's text instead; a two-finger tap is Esc.
function passTouches({ picture, canvas, keyBar, current }) {
  const kRows = 25;
  const kTapSlop = 12;  // CSS pixels a finger or the mouse may move in a tap

  function send(name, types, values) {
    const reader = current();
    if (!reader || !reader.calledRun || reader.kelmarEnded) return;
    reader.ccall(name, null, types, values);
    if (reader.kelmarWake) reader.kelmarWake();
  }
  const press = (key) => send('kelmar_key', ['string', 'string', 'number'], [key, '', 0]);

  // The key bar shows itself on a touch screen, and at the first touch.
  const showKeyBar = () => { keyBar.hidden = false; };
  if (matchMedia('(any-pointer: coarse)').matches) showKeyBar();
  // A key goes as the finger or the button lifts: a tap just after a
  // swipe may never become a click (the browser takes it for the end of
  // the swipe's fling). A click from the keyboard (Enter or Space on a
  // button) has no pointer.
  function pressButton(event) {
    const button = event.target.closest('button[data-key]');
    if (!button || (event.type === 'pointerup' && event.button !== 0)) return;
    press(button.dataset.key);
    canvas.focus({ preventScroll: true });
  }
  keyBar.addEventListener('pointerup', pressButton);
  keyBar.addEventListener('click', (event) => { if (event.detail === 0) pressButton(event); });

  // Every pointer down on the picture, where it went down; fingers counts
  // the most that were down at once in this gesture.
  const down = new Map();
  let fingers = 0, moved = false;
  picture.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    if (event.pointerType === 'touch') showKeyBar();
    down.set(event.pointerId, { x: event.clientX, y: event.clientY });
    fingers = Math.max(fingers, down.size);
  });
  picture.addEventListener('pointercancel', (event) => {
    down.delete(event.pointerId);
    if (!down.size) fingers = 0;
  });
  picture.addEventListener('pointerup', (event) => {
    const start = down.get(event.pointerId);
    if (!start) return;
    down.delete(event.pointerId);
    const dx = event.clientX - start.x, dy = event.clientY - start.y;
    const still = Math.hypot(dx, dy) < kTapSlop;
    if (fingers > 1) {
      moved = moved || !still;
      if (!down.size) {
        if (!moved) press('Escape');
        fingers = 0;
        moved = false;
      }
      return;
    }
    fingers = 0;
    const box = canvas.getBoundingClientRect();
    const rowHeight = box.height / kRows;
    if (still) {
      const row = Math.min(kRows, Math.max(1, Math.floor((event.clientY - box.top) / rowHeight) + 1));
      send('kelmar_tap', ['number'], [row]);
    } else if (event.pointerType !== 'mouse' && Math.abs(dy) > Math.abs(dx)) {
      const rows = Math.round(-dy / rowHeight);
      if (rows) send('kelmar_swipe', ['number'], [rows]);
    }
  });

  // The back gesture leaves an article as Esc does: a pager opened from
  // the menu puts a step into the page's history, which back takes out
  // again; the step goes when the pager ends some other way.
  let view = null, stepped = false, unstepping = false;
  function viewed(now) {
    if (now === 'pager' && view === 'menu' && !stepped) {
      history.pushState({ kelmar: 'pager' }, '');
      stepped = true;
    } else if (now === 'menu' && stepped) {
      stepped = false;
      unstepping = true;
      history.back();
    }
    view = now;
  }
  window.addEventListener('popstate', () => {
    if (unstepping) {
      unstepping = false;
    } else if (stepped) {
      stepped = false;
      press('Escape');
    }
  });
  // A new start begins with no pager of its own in the history.
  function reset() {
    if (stepped) viewed('menu');
    view = null;
  }

  return { viewed, reset };
}
