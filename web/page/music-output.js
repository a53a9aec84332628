// The audio thread's side of the music: the music module (kMusicWasm),
// told the tune, started and stopped by messages ({song}, 'play', 'stop'),
// renders what the thread plays. It counts the frames played while a tune
// was on and the blocks it had no tune for (it ran dry), and reports them;
// asked to, it sends back a copy of the first frames of the tune
// (keepFrames). The audio worklet runs it from its own source text
// (kMusicWorklet); where there is no worklet, the page's thread does.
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

const kMusicWorklet = `${MusicOutput}\n` +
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
