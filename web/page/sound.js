// The music, the page's side. The audio thread plays the tune through its
// own wasm (MusicOutput over the music module), rendering each block when
// the browser asks for it; the page only hands it the tune and says when
// it starts and stops, so the music costs the page's own thread nothing.
// Sound starts at the first key, tap or click (the browser's rule); ?mute or
// the button keeps it off. What the page knows of the sound is
// window.kelmarSound, which the tests read.
function pageSound({ muted, said, muteButton, canvas }) {
  const kMusicRate = 49716;
  const kReportFrames = Math.round(kMusicRate / 2);  // the audio thread reports this often

  const sound = {
    muted,
    song: null,         // the reader's tune, its bytes
    tune: false,        // the reader's tune is on
    context: null,
    send: null,         // hands a message to the audio thread
    counts: { played: 0, underruns: 0 },
    kept: null,         // the first frames of the tune, when the page was asked for them
    api: 'none',        // 'worklet' or 'script processor'
    over: false,        // the reader has ended: there is nothing to say of the sound
  };
  window.kelmarSound = sound;

  function showSound() {
    const running = sound.context && sound.context.state === 'running';
    said.textContent = sound.over ? '' : sound.muted ? 'Sound is off.' :
      running ? '' : sound.failed ? `No sound: ${sound.failed}.` : 'Sound starts at the first key, tap or click.';
    muteButton.textContent = sound.muted ? 'Sound on' : 'Mute';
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
    if (!musicModule) musicModule = WebAssembly.compile(wasmBytes(kMusicWasm));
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
      const url = URL.createObjectURL(new Blob([kMusicWorklet], { type: 'text/javascript' }));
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

  // The first key, tap or click is the gesture the browser waits for (a
  // touch counts once the finger is lifted).
  function gesture() {
    if (sound.muted) return;
    if (!sound.context) openSound().catch((problem) => { sound.failed = String(problem.message || problem); showSound(); });
    else if (sound.context.state === 'suspended') sound.context.resume();
  }
  document.addEventListener('keydown', gesture, true);
  document.addEventListener('pointerdown', gesture, true);
  document.addEventListener('pointerup', gesture, true);

  muteButton.addEventListener('click', () => {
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

  // Whether the reader has ended; a new start brings the line back.
  function ended(over) {
    sound.over = over;
    showSound();
  }

  return { tellSong, tellTune, ended };
}
