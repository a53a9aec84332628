// The browser edition's figures, measured in headless Chromium on the page
// as a plain static server gives it: what the page transfers (gzip), its
// first frame after the load event, the reader's CPU while idle in the
// menu (with its tune, and muted; the main thread, the audio threads, the
// whole renderer process), and how long the menu's fade takes.
// Prints one line per figure with its verdict; ends non-zero when a goal
// is missed.
// Environment: KELMAR_SITE, KELMAR_CHROMIUM, PUPPETEER (as tests/web/run).
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require(process.env.PUPPETEER);
const siteDir = process.env.KELMAR_SITE;

const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', siteDir],
                     { stdio: ['ignore', 'pipe', 'ignore'] });
const port = await new Promise((resolve) => {
  let seen = '';
  server.stdout.on('data', (data) => {
    seen += data;
    const found = /port (\d+)/.exec(seen);
    if (found) resolve(Number(found[1]));
  });
});
const profile = mkdtempSync(join(tmpdir(), 'kelmar-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--window-size=800,600'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.KELMAR_CHROMIUM, headless: true, args,
                                         userDataDir: profile });
let missed = false;
const percent = (share) => `${(share * 100).toFixed(2)}%`;

// The threads of a renderer that play its sound: the audio worklet's
// thread and the one that hands the samples to the audio service.
const kWorkletThread = /^Realtime AudioW/;
const kAudioThreads = /^(Realtime AudioW|AudioOutputDevi)/;

// The renderer process of the page: the one running its audio worklet
// (the page is the only one with sound), else the busiest renderer.
async function pageRenderer(browser) {
  const session = await browser.target().createCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  const renderers = processInfo.filter((p) => p.type === 'renderer').sort((a, b) => b.cpuTime - a.cpuTime);
  const audible = renderers.find((p) => [...threadTimes(p.id).values()].some(({ name }) => kWorkletThread.test(name)));
  return (audible || renderers[0]).id;
}

// Each thread of a process: its name and the nanoseconds it has run.
function threadTimes(pid) {
  const threads = new Map();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
      const ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
      threads.set(Number(tid), { name, ns });
    } catch {
      // The thread ended meanwhile.
    }
  }
  return threads;
}
const verdict = (met) => { if (!met) missed = true; return met ? 'met' : 'missed'; };

try {
  const page = await browser.newPage();
  // Every frame the page draws, with its time on the page's clock.
  await page.evaluateOnNewDocument(() => {
    window.kelmarDrawn = [];
    window.kelmarBlack = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
      window.kelmarDrawn.push(performance.now());
      let lit = 0;
      for (let i = 0; i < image.data.length && !lit; i += 4) lit = image.data[i] | image.data[i + 1] | image.data[i + 2];
      window.kelmarBlack.push(!lit);
      return put.call(this, image, ...rest);
    };
  });
  await page.goto(`http://127.0.0.1:${port}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 30000 });
  // A fade is over when frames come no faster than the cursor blinks (every
  // 114 ms; a fade draws every 10 ms): the last few more than 90 ms apart.
  const settled = (after) => page.waitForFunction((count) => {
    const drawn = window.kelmarDrawn;
    const n = drawn.length;
    if (n < count + 4) return false;
    const times = [...drawn.slice(n - 3), performance.now()];
    return times.every((t, i) => i === 0 || t - times[i - 1] > 90);
  }, { timeout: 30000, polling: 50 }, after);
  await settled(10);

  const files = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
  const names = ['index.html', ...files.map((url) => basename(new URL(url).pathname))];
  const sizes = names.map((name) => [name, gzipSync(readFileSync(join(siteDir, name)), { level: 9 }).length]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  console.log(`web: the page transfers ${(total / 1024).toFixed(1)} KB gzipped ` +
              `(${sizes.map(([n, s]) => `${n} ${(s / 1024).toFixed(1)}`).join(', ')}) ` +
              `(goal < 300 KB: ${verdict(total < 300 * 1024)})`);

  const timing = await page.evaluate(() => ({
    load: performance.getEntriesByType('navigation')[0].loadEventEnd,
    drawn: window.kelmarDrawn,
  }));
  // The first frame the reader draws is its blank screen at start-up.
  const first = timing.drawn[0] - timing.load;
  console.log(`  first frame ${first.toFixed(0)} ms after the load event (goal < 200 ms: ${verdict(first < 200)})`);

  // The menu's fade-in (64 steps of 10 ms): Enter on the cover fades it
  // out, paints the menu and fades that in, in one run of frames faster
  // than the cursor blinks. The fade-in runs from the last black frame
  // (level 0) to the last frame of the run.
  const pressed = await page.evaluate(() => window.kelmarDrawn.length);
  await page.keyboard.press('Enter');
  await settled(pressed + 20);
  const [drawn, black] = await page.evaluate(() => [window.kelmarDrawn, window.kelmarBlack]);
  let last = pressed;
  while (last + 1 < drawn.length && drawn[last + 1] - drawn[last] <= 60) ++last;
  let dark = last;
  while (dark > pressed && !black[dark]) --dark;
  const fade = drawn[last] - drawn[dark];
  console.log(`  the menu's fade-in: its last level shown ${fade.toFixed(0)} ms after level 0, ` +
              `${last - dark + 1} frames drawn (goal 640 ms +- 5%: ${verdict(Math.abs(fade - 640) <= 32)})`);

  // Idle in the menu over five seconds, with the tune playing (Enter was
  // the key that starts the sound), then muted. The goal figure is the
  // page's main thread: the time its tasks took (the browser's own
  // TaskDuration). The audio thread, where the tune is rendered, and the
  // page's whole renderer process are counted beside it from the kernel's
  // run time of each of the process's threads.
  const renderer = await pageRenderer(browser);
  const idle = async () => {
    const before = [await page.metrics(), threadTimes(renderer)];
    const wall = Date.now();
    await new Promise((resolve) => setTimeout(resolve, 5000));
    const after = [await page.metrics(), threadTimes(renderer)];
    const seconds = (Date.now() - wall) / 1000;
    const cpu = (pick) => [...after[1]].reduce((sum, [tid, { name, ns }]) =>
      sum + (pick(tid, name) ? ns - (before[1].get(tid)?.ns || 0) : 0), 0) / 1e9 / seconds;
    return {
      tasks: (after[0].TaskDuration - before[0].TaskDuration) / seconds,
      main: cpu((tid) => tid === renderer),
      audio: cpu((tid, name) => kAudioThreads.test(name)),
      all: cpu(() => true),
    };
  };
  const shares = (figures) => `CPU: main thread ${percent(figures.main)}, audio threads ${percent(figures.audio)}, ` +
    `the page's whole renderer process ${percent(figures.all)}`;
  const playing = await page.evaluate(() => window.kelmarSound.tune && window.kelmarSound.context.state === 'running');
  const busy = await idle();
  const counts = await page.evaluate(() => window.kelmarSound.counts);
  console.log(`  idle in the menu, its tune playing: the main thread's tasks ${percent(busy.tasks)} of a core, ` +
              `${(counts.played / 49716).toFixed(1)} s played, ${counts.underruns} underruns ` +
              `(goal < 2%: ${verdict(playing && busy.tasks < 0.02)})`);
  console.log(`    ${shares(busy)}`);
  await page.click('#mute');
  const quiet = await idle();
  console.log(`  idle in the menu, muted: the main thread's tasks ${percent(quiet.tasks)} of a core`);
  console.log(`    ${shares(quiet)}`);
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(missed ? 1 : 0);
