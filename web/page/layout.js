// The picture's size on the page, and full screen. The canvas keeps its
// dots and is shown at the largest whole multiple of them (or of their 4:3
// shape, a monitor's) that the stage holds, at least at scale 1: the
// window's own rule, run by a small wasm of its own (kLayoutWasm) that
// lasts as long as the page, whether a reader runs or not.
function pictureLayout({ stage, canvas, crt, crtButton, fullButton }) {
  const rule = new WebAssembly.Instance(new WebAssembly.Module(wasmBytes(kLayoutWasm)), {}).exports;
  if (rule._initialize) rule._initialize();

  function layOut() {
    const room = stage.getBoundingClientRect();
    const given = [Math.floor(room.width), Math.floor(room.height), canvas.width, canvas.height, crt ? 1 : 0];
    canvas.style.width = `${rule.kelmar_picture_width(...given)}px`;
    canvas.style.height = `${rule.kelmar_picture_height(...given)}px`;
  }
  new ResizeObserver(layOut).observe(stage);
  crtButton.addEventListener('click', () => { crt = !crt; layOut(); canvas.focus(); });

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  fullButton.addEventListener('click', () => { toggleFullScreen(); canvas.focus(); });

  return { toggleFullScreen };
}
