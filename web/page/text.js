// The screen's text over the picture. The program tells it whenever it
// changes (Module.kelmarText, from platform/web/ScreenText: code page 437
// as Unicode, in the form of kelmar-mag's utf8 export). It lies over the
// canvas in transparent letters, row over row and column over column, so
// that it is selected and copied where it is seen; screen readers hear it
// politely (aria-live) once a screen has settled, not at every step of a
// fade. Each row is a block of its own, a row high, so that letters of
// other fonts (box drawing, blocks) cannot push the rows below out of
// place; the layer's text is still the screen's, line for line.
function screenText({ layer, canvas }) {
  const kSettle = 250;  // ms a screen's text stays before it is put on the page
  const kRows = 25, kColumns = 80;
  let timer = null;

  function show(text) {
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (layer.textContent === text) return;
      const rows = text.split(/(?<=\n)/).map((line) => {
        const row = document.createElement('span');
        row.textContent = line;
        return row;
      });
      layer.replaceChildren(...rows);
    }, kSettle);
  }

  function clear() {
    clearTimeout(timer);
    layer.textContent = '';
  }

  // Letters as tall as a row and spaced as wide as a column.
  const measure = document.createElement('canvas').getContext('2d');
  function fit() {
    const width = parseFloat(canvas.style.width), height = parseFloat(canvas.style.height);
    if (!width || !height) return;
    const row = height / kRows;
    measure.font = `${row}px ${getComputedStyle(layer).fontFamily}`;
    layer.style.fontSize = `${row}px`;
    layer.style.lineHeight = `${row}px`;
    layer.style.setProperty('--row', `${row}px`);
    layer.style.letterSpacing = `${width / kColumns - measure.measureText('M').width}px`;
  }
  new ResizeObserver(fit).observe(canvas);

  return { show, clear };
}
