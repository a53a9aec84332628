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

  // The music. The audio thread plays the tune through its own wasm (the
  // music module, kelmarMusicWasm, from the program's script), rendering
  // each block when the browser asks for it; the page only hands it the
  // tune and says when it starts and stops, so the music costs the page's
  // own thread nothing. Sound starts at the first key or click (the
  // browser's rule); ?mute or the button keeps it off.
  const kMusicRate = 49716;
  const kReportFrames = Math.round(kMusicRate / 2);  // the audio thread reports this often

  // The audio thread's side: the music module, told the tune, started and
  // stopped by messages ({song}, 'play', 'stop'), renders what the thread
  // plays. It counts the frames played while a tune was on and the blocks
  // it had no tune for (it ran dry), and reports them; asked to, it sends
  // back a copy of the first frames of the tune (keepFrames).
  class MusicOutput {
    constructor(wasm, { reportFrames, keepFrames }, report) {
      const imports = {
        env: { emscripten_notify_memory_growth: () => {} },
        wasi_snapshot_preview1: { proc_exit: (code) => { throw new Error(`the music module ended (${code})`); } },
      };
      this.music = new WebAssembly.Instance(wasm, imports).exports;
      this.music._initialize();
      this.samples = new Int16Array(0);
      this.reportFrames = reportFrames;
      this.report = report;
      this.on = false;
      this.song = false;
      this.counts = { played: 0, underruns: 0 };
      this.sinceReport = 0;
      this.kept = keepFrames ? new Int16Array(keepFrames * 2) : null;
      this.keptCount = 0;
    }
    receive(message) {
      const music = this.music;
      if (message === 'play') {
        music.kelmar_music_play();
        this.on = true;
      } else if (message === 'stop') {
        music.kelmar_music_stop();
        this.on = false;
      } else if (message.song) {
        const room = music.kelmar_music_song(message.song.length);
        new Uint8Array(music.memory.buffer, room, message.song.length).set(message.song);
        music.kelmar_music_load();
        this.song = true;
        this.on = false;
      }
    }
    play(left, right) {
      const frames = left.length;
      if (!this.on) {
        left.fill(0);
        right.fill(0);
        return;
      }
      const at = this.music.kelmar_music_render(frames) >> 1;
      // The view of the module's memory lasts until the memory grows.
      if (this.samples.buffer !== this.music.memory.buffer) this.samples = new Int16Array(this.music.memory.buffer);
      const samples = this.samples;
      for (let i = 0; i < frames; ++i) {
        left[i] = samples[at + 2 * i] / 32768;
        right[i] = samples[at + 2 * i + 1] / 32768;
      }
      if (this.kept && this.keptCount < this.kept.length) {
        const count = Math.min(2 * frames, this.kept.length - this.keptCount);
        this.kept.set(samples.subarray(at, at + count), this.keptCount);
        this.keptCount += count;
        if (this.keptCount === this.kept.length) this.report({ kept: this.kept });
      }
      this.counts.played += frames;
      if (!this.song) ++this.counts.underruns;
      this.sinceReport += frames;
      if (this.sinceReport >= this.reportFrames) {
        this.sinceReport = 0;
        this.report({ counts: { ...this.counts } });
      }
    }
  }

  const kWorklet = `${MusicOutput}\n` +
    'registerProcessor("kelmar-music", class extends AudioWorkletProcessor {' +
    '  constructor(options) {' +
    '    super();' +
    '    const { wasm, ...settings } = options.processorOptions;' +
    '    this.output = new MusicOutput(wasm, settings, (news) => this.port.postMessage(news));' +
    '    this.port.onmessage = (event) => this.output.receive(event.data);' +
    '  }' +
    '  process(inputs, outputs) {' +
    '    const [left, right] = outputs[0];' +
    '    this.output.play(left, right || left);' +
    '    return true;' +
    '  }' +
    '});';

  // What the page knows of the sound; window.kelmarSound shows it.
  const sound = {
    muted: params.has('mute'),
    song: null,         // the reader's tune, its bytes
    tune: false,        // the reader's tune is on
    context: null,
    send: null,         // hands a message to the audio thread
    counts: { played: 0, underruns: 0 },
    kept: null,         // the first frames of the tune, when the page was asked for them
    api: 'none',        // 'worklet' or 'script processor'
  };
  window.kelmarSound = sound;

  function showSound() {
    const running = sound.context && sound.context.state === 'running';
    $('sound').textContent = sound.muted ? 'Sound is off.' :
      running ? '' : sound.failed ? `No sound: ${sound.failed}.` : 'Sound starts at the first key or click.';
    $('mute').textContent = sound.muted ? 'Sound on' : 'Mute';
  }

  function heard(news) {
    if (news.counts) sound.counts = news.counts;
    if (news.kept) sound.kept = news.kept;
  }

  function tellSong(bytes) {
    sound.song = bytes;
    if (sound.send) sound.send({ song: bytes });
  }

  function tellTune(on) {
    sound.tune = on;
    if (sound.send) sound.send(on ? 'play' : 'stop');
  }

  // The music module, compiled once for the page.
  let musicModule = null;
  function compileMusic() {
    if (!musicModule) musicModule = WebAssembly.compile(Uint8Array.from(atob(kelmarMusicWasm), (c) => c.charCodeAt(0)));
    return musicModule;
  }

  async function openSound() {
    if (sound.context || sound.muted) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      sound.failed = 'this browser has no Web Audio';
      showSound();
      return;
    }
    sound.context = new Context({ sampleRate: kMusicRate });
    sound.context.addEventListener('statechange', showSound);
    const wasm = await compileMusic();
    // The tests ask for the first second of the tune (window.kelmarKeepFrames).
    const settings = { reportFrames: kReportFrames, keepFrames: window.kelmarKeepFrames || 0 };
    if (sound.context.audioWorklet) {
      const url = URL.createObjectURL(new Blob([kWorklet], { type: 'text/javascript' }));
      await sound.context.audioWorklet.addModule(url);
      URL.revokeObjectURL(url);
      const node = new AudioWorkletNode(sound.context, 'kelmar-music', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: { wasm, ...settings } });
      node.port.onmessage = (event) => heard(event.data);
      node.connect(sound.context.destination);
      sound.send = (message) => node.port.postMessage(message);
      sound.api = 'worklet';
    } else {
      // Where there is no worklet, the page's own thread plays the tune.
      const output = new MusicOutput(wasm, settings, heard);
      const node = sound.context.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = (event) =>
        output.play(event.outputBuffer.getChannelData(0), event.outputBuffer.getChannelData(1));
      node.connect(sound.context.destination);
      sound.send = (message) => output.receive(message);
      sound.api = 'script processor';
    }
    if (sound.song) sound.send({ song: sound.song });
    if (sound.tune) sound.send('play');
    showSound();
  }

  // The first key or click is the gesture the browser waits for.
  function gesture() {
    if (sound.muted) return;
    if (!sound.context) openSound().catch((problem) => { sound.failed = String(problem.message || problem); showSound(); });
    else if (sound.context.state === 'suspended') sound.context.resume();
  }
  document.addEventListener('keydown', gesture, true);
  document.addEventListener('pointerdown', gesture, true);

  $('mute').addEventListener('click', () => {
    sound.muted = !sound.muted;
    if (sound.muted) {
      if (sound.context) sound.context.suspend();
    } else {
      gesture();
    }
    showSound();
    canvas.focus();
  });
  showSound();

  // The whole picture, of which only the changed rectangle is copied.
  function show(pixels, width, height, changed) {
    context.putImageData(new ImageData(pixels, width, height), 0, 0, changed.x, changed.y, changed.width, changed.height);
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
    tellTune(false);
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
      // The player's tune, and when it starts and stops.
      kelmarMusicSong: (bytes) => { if (reader === settings) tellSong(bytes); },
      kelmarMusic: (on) => { if (reader === settings) tellTune(Boolean(on)); },
      preRun: [(module) => {
        if (magazine && magazine.bytes) module.FS.writeFile('/kelmar.dat', magazine.bytes);
      }],
      onExit: (code) => {
        settings.kelmarEnded = true;
        if (reader === settings) {
          tellTune(false);
          ended(code, lines, said);
        }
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

  // Where a magazine named by ?mag= may come from: http or https only, and
  // only the page's own origin or one the site allows in index.html
  // (<meta name="kelmar-magazine-origins">), so a link to the page cannot
  // make it show words from anywhere else as the site's own. A refusal
  // names the scheme or the origin, never the whole address, which is the
  // link's own text.
  const kWebSchemes = ['http:', 'https:'];
  function allowedOrigins() {
    const origins = new Set([location.origin]);
    const setting = document.querySelector('meta[name="kelmar-magazine-origins"]');
    for (const word of (setting ? setting.content : '').split(/\s+/).filter(Boolean)) {
      let url = null;
      try { url = new URL(word); } catch { /* reported below */ }
      if (url && kWebSchemes.includes(url.protocol) && url.pathname === '/' && !url.search && !url.hash &&
          !url.username && !url.password) {
        origins.add(url.origin);
      } else {
        console.warn(`kelmar-magazine-origins: ${JSON.stringify(word)} is not an origin (scheme://host[:port])`);
      }
    }
    return origins;
  }
  const notAllowed = (origin, origins) =>
    `${origin}, and this site reads magazines only from ${[...origins].join(', ')}`;

  // The magazine's address, or why the page will not read it.
  function magazineAddress(value) {
    let url;
    try {
      url = new URL(value, location.href);
    } catch {
      return { refused: 'it is not a web address' };
    }
    if (!kWebSchemes.includes(url.protocol)) {
      return { refused: `the page reads magazines over http or https only, not ${url.protocol}` };
    }
    const origins = allowedOrigins();
    if (!origins.has(url.origin)) {
      return { refused: `it is on ${notAllowed(url.origin, origins)}` };
    }
    return { url, origins };
  }

  function refuse(why) {
    magazine = null;
    $('report').textContent = '';
    $('words').textContent = `The magazine address in this link is refused: ${why}. ` +
      'A magazine file of your own opens with "Open a magazine", or dropped on the page.';
    $('problem').hidden = false;
    status('No magazine.');
    document.body.dataset.state = 'refused';
  }

  // A redirect is followed only to an origin the page reads from.
  async function fetchMagazine(url, name, origins) {
    try {
      const response = await fetch(url);
      const landed = new URL(response.url || url).origin;
      if (!origins.has(landed)) return { refused: `it leads on to ${notAllowed(landed, origins)}` };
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

  // The magazine beside the page, or the one ?mag= names, shown by its
  // whole address (encoded, so it reads as an address, not as a sentence).
  async function openStartingMagazine() {
    let found;
    if (params.get('mag')) {
      const address = magazineAddress(params.get('mag'));
      found = address.refused ? address : await fetchMagazine(address.url, address.url.href, address.origins);
    } else {
      found = await fetchMagazine(new URL('kelmar.dat', location.href), 'kelmar.dat', allowedOrigins());
    }
    // A file the visitor opened meanwhile is the one read.
    if (reader) return;
    if (found.refused) {
      refuse(found.refused);
      return;
    }
    magazine = found;
    start();
  }
  openStartingMagazine();
})();
