// The keys: each key the running reader gets goes to the program
// (kelmar_key), which says what it is; the page acts on Alt+Enter itself
// and leaves the browser its own shortcuts (reload, full screen, tools).
function passKeys({ current, toggleFullScreen }) {
  const kKeyKinds = { ignored: 0, key: 1, break: 2, fullScreen: 3 };
  document.addEventListener('keydown', (event) => {
    const reader = current();
    if (!reader || !reader.calledRun || reader.kelmarEnded || event.isComposing || event.target instanceof HTMLInputElement) return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
    const kind = reader.ccall('kelmar_key', 'number', ['string', 'string', 'number'],
                              [event.key, event.code, modifiers]);
    if (kind === kKeyKinds.fullScreen) toggleFullScreen();
    const browsers = event.ctrlKey || event.metaKey || ['F5', 'F11', 'F12'].includes(event.key);
    if (kind !== kKeyKinds.ignored && (!browsers || kind !== kKeyKinds.key)) event.preventDefault();
    if (reader.kelmarWake) reader.kelmarWake();
  });
}
