// The page around the reader: the magazine it reads, the canvas it draws
// into, the keys it gets, and what the page says when the reader ends.
// Follows the program's own script (createKelmar) in kelmar.js.
(() => {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const stage = $('stage');
  const status = (text) => { $('status').textContent = text; };
  const kWidth = 720, kHeight = 400;

  // What the run-time error numbers mean, in words.
  const kErrorWords = {
    2: 'a file was not found',
    3: 'a path was not found',
    4: 'too many files were open',
    5: 'access to a file was denied',
    100: 'a file could not be read',
    101: 'a file could not be written: the disk is full',
    103: 'a file was not open',
    104: 'a file was not open for reading',
    105: 'a file was not open for writing',
    150: 'the disk is write-protected',
    152: 'the drive is not ready',
    162: 'the device failed',
  };

  // The picture: whole multiples of the 720x400 dots (or of 720x540 in the
  // 4:3 shape of a monitor), as large as the stage allows.
  let crt = params.has('crt');
  function layOut() {
    const room = stage.getBoundingClientRect();
    const height = crt ? kWidth * 3 / 4 : kHeight;
    const scale = Math.max(1, Math.floor(Math.min(room.width / kWidth, room.height / height)));
    canvas.style.width = `${kWidth * scale}px`;
    canvas.style.height = `${height * scale}px`;
  }
  new ResizeObserver(layOut).observe(stage);
  $('crt').addEventListener('click', () => { crt = !crt; layOut(); canvas.focus(); });

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  $('full').addEventListener('click', () => { toggleFullScreen(); canvas.focus(); });

  // The program ends by throwing its exit status out of the wait it was
  // in; that is no error of the page's.
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  // The running reader, one instance of the program per start.
  let reader = null;
  let magazine = null;  // {bytes, name} or {problem, name}

  function show(pixels, width, height) {
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
  }

  function beep() {
    stage.classList.add('beep');
    setTimeout(() => stage.classList.remove('beep'), 120);
  }

  const kKeyKinds = { ignored: 0, key: 1, break: 2, fullScreen: 3 };
  document.addEventListener('keydown', (event) => {
    if (!reader || !reader.calledRun || reader.kelmarEnded || event.isComposing || event.target instanceof HTMLInputElement) return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
    const kind = reader.ccall('kelmar_key', 'number', ['string', 'string', 'number'],
                              [event.key, event.code, modifiers]);
    if (kind === kKeyKinds.fullScreen) toggleFullScreen();
    // The browser keeps its own shortcuts (reload, full screen, tools).
    const browsers = event.ctrlKey || event.metaKey || ['F5', 'F11', 'F12'].includes(event.key);
    if (kind !== kKeyKinds.ignored && (!browsers || kind !== kKeyKinds.key)) event.preventDefault();
    if (reader.kelmarWake) reader.kelmarWake();
  });

  function ended(status_code, lines, said) {
    const text = lines.join('\n');
    const report = /Runtime error (\d+) at [0-9A-F]{4}:[0-9A-F]{4}\./.exec(text);
    if (report) {
      const number = Number(report[1]);
      $('report').textContent = report[0];
      // The reader's own line in words, as a terminal shows it on standard error.
      const own = said.find((line) => line.startsWith('kelmar: cannot '));
      let words = own ||
          `The reader stopped: ${kErrorWords[number] || 'a file operation failed'} (error ${number}).`;
      if (number === 2 && magazine && magazine.problem) words += ` The magazine ${magazine.name}: ${magazine.problem}.`;
      $('words').textContent = words;
      $('problem').hidden = false;
      $('ending').textContent = 'The reader has ended with a run-time error.';
    } else if (text.includes('^C')) {
      $('ending').textContent = 'The reader was stopped with Ctrl-Break, and has ended.';
    } else {
      $('ending').textContent = 'The reader has ended.';
    }
    $('ended').hidden = false;
    status(status_code === 0 ? 'Ended.' : `Ended with status ${status_code}.`);
    document.body.dataset.state = 'ended';
    document.body.dataset.status = String(status_code);
  }

  // The program's settings object becomes its Module: the reader in use.
  function start() {
    if (reader) reader.kelmarAbandoned = true;
    $('problem').hidden = true;
    $('ended').hidden = true;
    document.body.dataset.state = 'starting';
    const lines = [];
    const said = [];
    const settings = {
      canvas,
      kelmarShow: show,
      kelmarBeep: beep,
      print: (line) => lines.push(line.replace(/\r$/, '')),
      printErr: (line) => {
        said.push(line);
        console.warn(line);
      },
      preRun: [(module) => {
        if (magazine && magazine.bytes) module.FS.writeFile('/kelmar.dat', magazine.bytes);
      }],
      onExit: (code) => {
        settings.kelmarEnded = true;
        if (reader === settings) ended(code, lines, said);
      },
    };
    reader = settings;
    createKelmar(settings).then(() => {
      if (reader !== settings || document.body.dataset.state === 'ended') return;
      document.body.dataset.state = 'running';
      status(magazine && magazine.name ? `Reading ${magazine.name}` : 'Reading');
      canvas.focus();
    }, (problem) => {
      status(`The reader cannot start: ${problem}`);
    });
  }
  $('again').addEventListener('click', start);

  async function fetchMagazine(url) {
    const name = url;
    try {
      const response = await fetch(url);
      if (!response.ok) return { name, problem: `HTTP ${response.status} ${response.statusText}`.trim() };
      return { name, bytes: new Uint8Array(await response.arrayBuffer()) };
    } catch (problem) {
      return { name, problem: String(problem.message || problem) };
    }
  }

  async function openFile(file) {
    magazine = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    start();
  }
  $('pick').addEventListener('change', (event) => {
    if (event.target.files.length) openFile(event.target.files[0]);
  });
  stage.addEventListener('dragover', (event) => { event.preventDefault(); stage.classList.add('dropping'); });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', (event) => {
    event.preventDefault();
    stage.classList.remove('dropping');
    if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
  });

  fetchMagazine(params.get('mag') || 'kelmar.dat').then((found) => {
    magazine = found;
    start();
  });
})();
