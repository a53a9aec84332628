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

  // The music. The reader's player renders its tune at the OPL's own rate
  // when the page asks; the page keeps the audio thread's ring a little
  // ahead of what it plays. Sound starts at the first key or click (the
  // browser's rule); ?mute or the button keeps it off.
  const kMusicRate = 49716;
  const kLeadFrames = Math.round(kMusicRate * 0.4);   // rendered ahead of the audio thread
  const kRingFrames = kMusicRate;                     // room for the lead and a block more
  const kReportFrames = 4096;                         // the audio thread reports this often
  const kPumpFrames = 3 * kReportFrames;              // rendered at most at a time, so a fade keeps its pace

  // Interleaved 16-bit stereo in, one float array per side out.
  class SampleRing {
    constructor(frames) {
      this.left = new Float32Array(frames);
      this.right = new Float32Array(frames);
      this.read = 0;
      this.count = 0;
    }
    push(samples) {
      const size = this.left.length;
      const frames = Math.min(samples.length >> 1, size - this.count);
      for (let i = 0, at = (this.read + this.count) % size; i < frames; ++i, at = (at + 1) % size) {
        this.left[at] = samples[2 * i] / 32768;
        this.right[at] = samples[2 * i + 1] / 32768;
      }
      this.count += frames;
    }
    pull(left, right) {
      const size = this.left.length;
      const frames = Math.min(left.length, this.count);
      for (let i = 0; i < frames; ++i, this.read = (this.read + 1) % size) {
        left[i] = this.left[this.read];
        right[i] = this.right[this.read];
      }
      left.fill(0, frames);
      right.fill(0, frames);
      this.count -= frames;
      return frames;
    }
    clear() { this.read = 0; this.count = 0; }
  }

  // The audio thread's side: plays the ring, counts the frames it played
  // and the times it ran dry while a tune was on, and reports them with what
  // it holds. A message is a block of samples or 'stop' (empty the ring).
  class MusicOutput {
    constructor(ringFrames, reportFrames, report) {
      this.ring = new SampleRing(ringFrames);
      this.reportFrames = reportFrames;
      this.report = report;
      this.on = false;
      this.counts = { received: 0, played: 0, underruns: 0, queued: 0 };
      this.sinceReport = 0;
    }
    receive(message) {
      if (message === 'stop') {
        this.ring.clear();
        this.on = false;
        return;
      }
      this.ring.push(message);
      this.counts.received += message.length >> 1;
      this.on = true;
    }
    play(left, right) {
      const frames = this.ring.pull(left, right);
      if (!this.on) return;
      this.counts.played += frames;
      if (frames < left.length) ++this.counts.underruns;
      this.sinceReport += left.length;
      if (this.sinceReport >= this.reportFrames) {
        this.sinceReport = 0;
        this.counts.queued = this.ring.count;
        this.report({ ...this.counts });
      }
    }
  }

  const kWorklet = `${SampleRing}\n${MusicOutput}\n` +
    'registerProcessor("kelmar-music", class extends AudioWorkletProcessor {' +
    '  constructor(options) {' +
    '    super();' +
    '    const { ringFrames, reportFrames } = options.processorOptions;' +
    '    this.output = new MusicOutput(ringFrames, reportFrames, (counts) => this.port.postMessage(counts));' +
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
    tune: false,        // the reader's tune is on
    context: null,
    send: null,         // hands a message to the audio thread
    sent: 0,            // frames sent since the audio started
    counts: { received: 0, played: 0, underruns: 0, queued: 0 },
    api: 'none',        // 'worklet' or 'script processor'
  };
  window.kelmarSound = sound;

  function showSound() {
    const running = sound.context && sound.context.state === 'running';
    $('sound').textContent = sound.muted ? 'Sound is off.' :
      running ? '' : sound.failed ? `No sound: ${sound.failed}.` : 'Sound starts at the first key or click.';
    $('mute').textContent = sound.muted ? 'Sound on' : 'Mute';
  }

  function heard(counts) {
    sound.counts = counts;
    pump();
  }

  // Keeps the ring the lead ahead: the frames the audio thread holds and
  // those on their way to it.
  function pump() {
    if (!sound.send || sound.muted || !sound.tune || !reader || reader.kelmarEnded) return;
    const ahead = sound.counts.queued + (sound.sent - sound.counts.received);
    if (ahead < kLeadFrames) reader.ccall('kelmar_music_render', null, ['number'], [Math.min(kPumpFrames, kLeadFrames - ahead)]);
  }

  function samples(block) {
    if (!sound.send) return;
    sound.sent += block.length >> 1;
    sound.send(block, [block.buffer]);
  }

  function stopSound() {
    if (sound.send) sound.send('stop');
    sound.counts.queued = 0;
    sound.counts.received = sound.sent;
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
    if (sound.context.audioWorklet) {
      const url = URL.createObjectURL(new Blob([kWorklet], { type: 'text/javascript' }));
      await sound.context.audioWorklet.addModule(url);
      URL.revokeObjectURL(url);
      const node = new AudioWorkletNode(sound.context, 'kelmar-music', {
        numberOfInputs: 0, outputChannelCount: [2],
        processorOptions: { ringFrames: kRingFrames, reportFrames: kReportFrames } });
      node.port.onmessage = (event) => heard(event.data);
      node.connect(sound.context.destination);
      sound.send = (message, transfer) => node.port.postMessage(message, transfer || []);
      sound.api = 'worklet';
    } else {
      // Where there is no worklet, the page's own thread plays the ring.
      const output = new MusicOutput(kRingFrames, kReportFrames, heard);
      const node = sound.context.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = (event) =>
        output.play(event.outputBuffer.getChannelData(0), event.outputBuffer.getChannelData(1));
      node.connect(sound.context.destination);
      sound.send = (message) => output.receive(message);
      sound.api = 'script processor';
    }
    showSound();
    pump();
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
      pump();
    }
    showSound();
    canvas.focus();
  });
  showSound();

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
    sound.tune = false;
    stopSound();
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
      // The player's tune starts and stops; its samples come in blocks.
      kelmarMusic: (on) => {
        if (reader !== settings) return;
        sound.tune = Boolean(on);
        if (!sound.tune) stopSound();
        // The reader is running: it is asked for samples once it waits.
        else queueMicrotask(pump);
      },
      kelmarMusicSamples: (block) => { if (reader === settings) samples(block); },
      preRun: [(module) => {
        if (magazine && magazine.bytes) module.FS.writeFile('/kelmar.dat', magazine.bytes);
      }],
      onExit: (code) => {
        settings.kelmarEnded = true;
        if (reader === settings) {
          sound.tune = false;
          stopSound();
        }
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
