// The asciicast of the sample visit (kelmar-mag record, made by
// tests/web/run) in asciinema-player, the player that a page puts a
// recording on, in headless Chromium: it plays to its end with no error,
// and shows the goodbye screen's text on the way. Environment: KELMAR_CAST
// (the recording), ASCIINEMA_PLAYER (the npm package's folder),
// KELMAR_CHROMIUM (the browser), PUPPETEER (puppeteer-core's folder).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require(process.env.PUPPETEER);
const player = process.env.ASCIINEMA_PLAYER;
const cast = readFileSync(process.env.KELMAR_CAST, 'utf8');

let browser, profile;

before(async () => {
  profile = mkdtempSync(join(tmpdir(), 'kelmar-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.KELMAR_CHROMIUM, headless: true, args,
                                     userDataDir: profile });
});

after(async () => {
  if (browser) await browser.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

test('asciinema-player plays the sample visit to its end with no error, the goodbye on the way', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  try {
    await page.setContent('<!doctype html><html><body><div id="player"></div></body></html>');
    await page.addStyleTag({ path: join(player, 'dist/bundle/asciinema-player.css') });
    await page.addScriptTag({ path: join(player, 'dist/bundle/asciinema-player.min.js') });
    // Played at twice the speed; the text is looked at every 20 ms of the
    // page's time, so a screen shown for 300 ms of the visit is seen.
    const played = await page.evaluate((data) => new Promise((resolve) => {
      const seen = { ended: false, goodbye: false, errors: [] };
      const element = document.getElementById('player');
      const logger = { log() {}, debug() {}, info() {}, warn() {}, error: (...words) => seen.errors.push(words.join(' ')) };
      const shown = AsciinemaPlayer.create({ data }, element, { autoPlay: true, speed: 2, logger });
      const look = setInterval(() => { seen.goodbye ||= element.textContent.includes('press enter to return to dos'); }, 20);
      const end = (ended) => {
        clearInterval(look);
        Object.assign(seen, { ended, at: shown.getCurrentTime(), duration: shown.getDuration() });
        resolve(seen);
      };
      shown.addEventListener('ended', () => end(true));
      setTimeout(() => end(false), 60000);  // a visit of a minute at most, played in half of it, and room
    }), cast);
    const lines = cast.trimEnd().split('\n');
    const last = JSON.parse(lines[lines.length - 1])[0];
    assert.deepEqual(played.errors.concat(errors), []);
    assert.ok(played.ended, `the player stopped at ${played.at} s of ${played.duration}`);
    assert.equal(played.duration, last, 'the player does not last as long as the visit');
    assert.equal(played.at, last, 'the player ended before the end');
    assert.ok(played.goodbye, 'the goodbye screen never showed');
  } finally {
    await page.close();
  }
});
