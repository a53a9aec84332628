// The picture's size on the page, and full screen. The canvas keeps its
// dots and is shown at the largest whole multiple of them (or of their 4:3
// shape, a monitor's) in the screen's own pixels that the stage holds, or
// smoothly at the largest size of its shape where no whole multiple fills
// it well, and with ?fit always: the window's own rule, run by a small wasm
// of its own (kLayoutWasm) that lasts as long as the page, whether a reader
// runs or not. The rule counts device pixels, so that on a screen of two
// pixels to a CSS pixel every dot is a block of whole pixels there too.
function pictureLayout({ stage, canvas, crt, anyScale, crtButton, fullButton }) {
  const rule = new WebAssembly.Instance(new WebAssembly.Module(wasmBytes(kLayoutWasm)), {}).exports;
  if (rule._initialize) rule._initialize();

  function layOut() {
    const room = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const given = [Math.floor(room.width * ratio), Math.floor(room.height * ratio), canvas.width, canvas.height,
                   crt ? 1 : 0, anyScale ? 1 : 0];
    canvas.style.width = `${rule.kelmar_picture_width(...given) / ratio}px`;
    canvas.style.height = `${rule.kelmar_picture_height(...given) / ratio}px`;
    canvas.classList.toggle('smooth', rule.kelmar_picture_smooth(...given) !== 0);
  }
  new ResizeObserver(layOut).observe(stage);
  // A window moved to a screen of another pixel ratio keeps its size.
  function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener('change', () => { layOut(); watchRatio(); }, { once: true });
  }
  watchRatio();
  crtButton.addEventListener('click', () => { crt = !crt; layOut(); canvas.focus(); });

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  fullButton.addEventListener('click', () => { toggleFullScreen(); canvas.focus(); });

  return { toggleFullScreen };
}
