// The reader's start and end. Each start is an instance of the program of
// its own (createKelmar, from the program's script): its settings object
// becomes its Module, the reader in use, which draws into the canvas, asks
// for beeps and music, and writes its report and its line in words, which
// the page shows at its end. A start gives up the reader before it.
function readerRuns({ canvas, stage, sound, words, options, shown, viewed, starting }) {
  const context = canvas.getContext('2d');
  let reader = null;
  let magazine = null;  // {bytes, name} or {problem, name}

  // The program ends by throwing its exit status out of the wait it was
  // in, which the runtime resumes from a promise: that is no error of the
  // page's, whether it lands as an error or as a promise's rejection.
  const isExit = (thrown) => Boolean(thrown) && thrown.name === 'ExitStatus';
  window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
  window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });

  // The whole picture, of which only the changed rectangle is copied.
  function show(pixels, width, height, changed) {
    context.putImageData(new ImageData(pixels, width, height), 0, 0, changed.x, changed.y, changed.width, changed.height);
  }

  function beep() {
    stage.classList.add('beep');
    setTimeout(() => stage.classList.remove('beep'), 120);
  }

  // An embedding page (an archive's) hears of the end, as of a player's.
  function ended(code, output) {
    sound.ended(true);
    const end = endingWords(output, magazine, code);
    if (end.words) words.problem(end.report || '', end.words);
    words.ended(end.ending, code);
    if (window.parent !== window) window.parent.postMessage({ kelmar: 'ended', status: code }, '*');
  }

  // Starts the reader on the magazine given, or again on the last one.
  function start(next = magazine) {
    magazine = next;
    if (reader) reader.kelmarAbandoned = true;
    starting();
    sound.tellTune(false);
    sound.ended(false);
    words.clear();
    words.named(magazine && magazine.file ? magazine.file : 'kelmar.dat');
    words.state('starting');
    const output = [];
    const settings = {
      canvas,
      arguments: options,
      kelmarShow: show,
      kelmarBeep: beep,
      kelmarText: (text) => { if (reader === settings) shown(text); },
      print: (line) => output.push({ text: line.replace(/\r$/, ''), error: false }),
      printErr: (line) => {
        output.push({ text: line, error: true });
        console.warn(line);
      },
      // The player's tune, and when it starts and stops.
      kelmarMusicSong: (bytes) => { if (reader === settings) sound.tellSong(bytes); },
      kelmarMusic: (on) => { if (reader === settings) sound.tellTune(Boolean(on)); },
      // A pager opened or ended: 'pager' or 'menu'.
      kelmarView: (view) => { if (reader === settings) viewed(view); },
      preRun: [(module) => {
        if (magazine && magazine.bytes) module.FS.writeFile('/kelmar.dat', magazine.bytes);
      }],
      onExit: (code) => {
        settings.kelmarEnded = true;
        if (reader === settings) {
          sound.tellTune(false);
          ended(code, output);
        }
      },
    };
    reader = settings;
    createKelmar(settings).then(() => {
      if (reader !== settings || document.body.dataset.state === 'ended') return;
      words.state('running');
      words.say(magazine && magazine.name ? `Reading ${magazine.name}` : 'Reading');
      canvas.focus();
    }, (problem) => {
      if (!isExit(problem)) words.say(`The reader cannot start: ${problem}`);
    });
  }

  // The reader in use, or null before the first start.
  return { start, current: () => reader };
}
