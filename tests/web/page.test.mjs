// The browser edition in headless Chromium: the page as served by a plain
// static server, keys, taps and swipes given to it, the canvas read back
// and held against the frames the native reader shows for the same keys
// (tests/web/run makes them with web-reference-frames), its text layer
// against kelmar-mag's utf8 export, the sound it sends to the audio
// thread held against the native player's render (hsc-render), the
// canvas's fit in windows of every kind, the settings of an embedding
// archive, and the magazine addresses it reads or refuses. Environment:
// KELMAR_SITE (the built site), KELMAR_REFERENCES (a folder with one
// subfolder per key script, and text/), KELMAR_CHROMIUM (the browser),
// PUPPETEER (puppeteer-core's folder); KELMAR_SHOTS, when set, a folder
// for a screenshot of every picture that never came.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require(process.env.PUPPETEER);
const references = process.env.KELMAR_REFERENCES;
const kWidth = 720, kHeight = 400;
const kDeadline = 30000;

// The FNV-1a hash of RGBA pixels, as the page's frames are hashed below.
function hashRgba(rgba) {
  let hash = 2166136261;
  for (let i = 0; i < rgba.length; ++i) hash = Math.imul(hash ^ rgba[i], 16777619) >>> 0;
  return hash;
}

function rgbaOf(rgb) {
  const rgba = new Uint8Array((rgb.length / 3) * 4);
  for (let from = 0, to = 0; from < rgb.length; from += 3, to += 4) {
    rgba[to] = rgb[from]; rgba[to + 1] = rgb[from + 1]; rgba[to + 2] = rgb[from + 2]; rgba[to + 3] = 255;
  }
  return rgba;
}

// The native frames of one key script: the waits for each key (cursor on
// and off) and the hashes of every frame presented.
function nativeRun(name) {
  const folder = join(references, name);
  const idle = (i, phase) => rgbaOf(readFileSync(join(folder, `idle-${i}-${phase}.rgb`)));
  const frames = readFileSync(join(folder, 'frames.txt'), 'utf8').trim().split('\n')
    .map((line) => line.split(' ').map(Number));
  return { idle: (i) => [idle(i, 'on'), idle(i, 'off')], frames };
}

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// A plain static server of the built site on a port of its own, which keeps
// the path of every request. Its routes add files and redirects of the
// tests' own (path -> {body} or {redirect}). It lets every origin read it
// (CORS), so whatever another origin is refused, the page refused.
async function serveSite() {
  const folder = process.env.KELMAR_SITE;
  const requests = [];
  const routes = {};
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://any').pathname;
    const file = path === '/' ? '/index.html' : path;
    requests.push(path);
    const headers = { 'Access-Control-Allow-Origin': '*' };
    const route = routes[path];
    if (route && route.redirect) {
      response.writeHead(302, { ...headers, Location: route.redirect }).end();
      return;
    }
    let body;
    try {
      body = route ? route.body : readFileSync(join(folder, file));
    } catch {
      response.writeHead(404, headers).end();
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Type': kTypes[extname(file)] || 'application/octet-stream' })
      .end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, requests, routes, folder, close: () => { server.closeAllConnections(); server.close(); } };
}

let server, other, site, browser, profile;

before(async () => {
  server = await serveSite();
  other = await serveSite();
  site = `${server.origin}/`;
  routeAddresses();
  profile = mkdtempSync(join(tmpdir(), 'kelmar-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`, '--window-size=800,600'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.KELMAR_CHROMIUM, headless: true, args,
                                     userDataDir: profile });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (other) other.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A fresh page whose every drawn frame is hashed into window.kelmarFrames;
// prepare runs in the page before its own scripts; requested, when given,
// gets the address of every request the page makes. Every error the page
// leaves uncaught is kept, and closePage fails the test on any.
async function openPage(query = '', prepare = null, requested = null, viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.kelmarErrors = [];
  page.on('pageerror', (error) => page.kelmarErrors.push(String(error)));
  if (requested) page.on('request', (request) => requested.push(request.url()));
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.evaluateOnNewDocument(() => {
    window.kelmarFrames = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
      let hash = 2166136261;
      const data = image.data;
      for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
      window.kelmarFrames.push(hash);
      return put.call(this, image, ...rest);
    };
  });
  await page.goto(site + query, { waitUntil: 'load' });
  return page;
}

async function closePage(page) {
  const errors = page.kelmarErrors;
  await page.close();
  assert.deepEqual(errors, [], 'errors the page left uncaught');
}

async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return new Uint8Array(Buffer.from(data, 'base64'));
}

function differingPixels(a, b) {
  let differing = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++differing;
  }
  return differing;
}

// Polls the canvas until it shows one of the pictures (cursor on or off).
async function waitForPicture(page, pictures, what) {
  const wanted = pictures.map(hashRgba);
  await page.waitForFunction((hashes) => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 2166136261;
    for (let i = 0; i < pixels.length; ++i) hash = Math.imul(hash ^ pixels[i], 16777619) >>> 0;
    return hashes.includes(hash);
  }, { timeout: kDeadline, polling: 50 }, wanted).catch(async () => {
    const shown = await canvasPixels(page);
    if (process.env.KELMAR_SHOTS && page.screenshot) await page.screenshot({ path: join(process.env.KELMAR_SHOTS, `${what.replace(/\W+/g, '-')}.png`) });
    assert.fail(`${what}: the canvas never showed the native frame ` +
                `(${differingPixels(shown, pictures[0])} of ${kWidth * kHeight} pixels differ)`);
  });
}

// The text of a page as kelmar-mag's utf8 export writes it (tests/web/run).
const exported = (marker) => readFileSync(join(references, 'text', `${marker}.txt`), 'utf8');

// Waits until the page's text layer holds the text.
async function waitForText(page, text, what) {
  await page.waitForFunction((wanted) => document.getElementById('text').textContent === wanted,
                             { timeout: kDeadline, polling: 100 }, text).catch(async () => {
    const shown = await page.$eval('#text', (e) => e.textContent);
    assert.fail(`${what}: the text layer holds ${JSON.stringify(shown.slice(0, 200))}...`);
  });
}

// Esc until the reader has ended: out of an article, out of the menu, past
// the goodbye.
async function leaveReader(page) {
  for (let tries = 0; tries < 40; ++tries) {
    if (await page.$('body[data-state="ended"]')) return;
    await page.keyboard.press('Escape');
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  await page.waitForSelector('body[data-state="ended"]', { timeout: kDeadline });
}

test('a whole visit: the cover, the menu after Down and an article after End are the native frames, then the end', async () => {
  const native = nativeRun('down-end');
  const page = await openPage();
  try {
    await waitForPicture(page, native.idle(0), 'the cover');
    await waitForText(page, exported('Cover'), 'the cover');
    await page.keyboard.press('ArrowDown');
    await waitForPicture(page, native.idle(1), 'the menu after Down');
    await page.keyboard.press('End');
    await waitForPicture(page, native.idle(2), 'the article after End');
    await leaveReader(page);
    assert.equal(await page.$eval('body', (e) => e.dataset.status), '0');
    assert.equal(await page.$eval('#sound', (e) => e.textContent), '', 'the sound line outlives the run');
    assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
  } finally {
    await closePage(page);
  }
});

test('every frame of the opening fade is a native frame, and the fade is seen midway', async () => {
  const native = nativeRun('down-end');
  const page = await openPage();
  try {
    await waitForPicture(page, native.idle(0), 'the cover');
    const drawn = await page.evaluate(() => window.kelmarFrames);
    const known = new Map();
    native.frames.forEach((hashes, index) => hashes.forEach((hash) => { if (!known.has(hash)) known.set(hash, index); }));
    const strangers = drawn.filter((hash) => !known.has(hash));
    assert.deepEqual(strangers, [], 'frames the native reader never showed');
    const cover = new Set(native.idle(0).map(hashRgba));
    const first = new Set(native.frames[0]);
    const midway = drawn.filter((hash) => !cover.has(hash) && !first.has(hash));
    assert.ok(midway.length > 0, `no frame between black and the cover among ${drawn.length} drawn`);
  } finally {
    await closePage(page);
  }
});

test('Ctrl+Pause shows the break as on DOS, the page says the reader ended, and it starts again', async () => {
  const native = nativeRun('break');
  const page = await openPage();
  try {
    await waitForPicture(page, native.idle(0), 'the cover');
    await page.keyboard.down('Control');
    await page.keyboard.press('Pause');
    await page.keyboard.up('Control');
    await page.waitForSelector('body[data-state="ended"]', { timeout: kDeadline });
    await waitForPicture(page, native.idle(1), 'the screen after the break');
    assert.match(await page.$eval('#ending', (e) => e.textContent), /Ctrl-Break/);
    assert.equal(await page.$eval('body', (e) => e.dataset.status), '255');
    await page.click('#again');
    await waitForPicture(page, native.idle(0), 'the cover after starting again');
  } finally {
    await closePage(page);
  }
});

test('a ?mag= file that is not there ends the reader with the report and one sentence about that magazine', async () => {
  const page = await openPage('?mag=no-such-issue.dat');
  try {
    await page.waitForSelector('body[data-state="ended"]', { timeout: kDeadline });
    assert.match(await page.$eval('#report', (e) => e.textContent), /^Runtime error 002 at 0001:[0-9A-F]{4}\.$/);
    assert.equal(await page.$eval('#words', (e) => e.textContent),
                 `The magazine ${site}no-such-issue.dat could not be fetched: HTTP 404 Not Found.`);
    assert.equal(await page.$eval('#magazine-name', (e) => e.textContent), 'no-such-issue.dat');
    assert.equal(await page.$eval('#sound', (e) => e.textContent), '', 'the sound line outlives the run');
    assert.equal(await page.$eval('#problem', (e) => e.hidden), false);
  } finally {
    await closePage(page);
  }
});

// The ?mag= addresses the page reads or refuses: the only magazines it
// reads are http or https ones of its own origin or of an origin its
// index.html allows (allowing.html allows the other server's). A refusal
// says why on the page and fetches nothing, and it never repeats the
// address, which is the link's own text; a redirect off the allowed
// origins is refused after the fetch.
const kAddresses = [
  { what: 'data:', mag: () => 'data:text/plain,Your account is locked: call us', refused: /http or https only, not data:/ },
  { what: 'javascript:', mag: () => 'javascript:alert(1)', refused: /http or https only, not javascript:/ },
  { what: 'blob:', mag: () => `blob:${server.origin}/6f1c2b8e-0d4a-4e57-9a3b-1f2e3d4c5b6a`, refused: /only, not blob:/ },
  { what: 'file:', mag: () => 'file:///etc/hostname', refused: /http or https only, not file:/ },
  { what: 'no address at all', mag: () => 'http://[', refused: /it is not a web address/ },
  { what: 'another origin', mag: () => `${other.origin}/kelmar.dat`, refused: /it is on http:\/\/127\.0\.0\.1:\d+, and/ },
  { what: 'another origin, its scheme left out', mag: () => `${other.origin.slice(5)}/kelmar.dat`, refused: /it is on / },
  { what: 'a path of the site that redirects to another origin', mag: () => 'elsewhere.dat', refused: /leads on to /,
    fetched: () => [`${site}elsewhere.dat`, `${other.origin}/kelmar.dat`] },
  { what: 'another origin the site allows', page: 'allowing.html', mag: () => `${other.origin}/kelmar.dat`,
    fetched: () => [`${other.origin}/kelmar.dat`] },
  { what: 'a path of the site', mag: () => 'issues/8.dat', fetched: () => [`${site}issues/8.dat`] },
];

// What the page asks for beyond itself, its script and its program.
const magazineRequests = (requested, page) => requested.filter(
  (url) => !url.startsWith('data:') && ![site + page, `${site}kelmar.js`, `${site}kelmar.wasm`].includes(url.split('?')[0]));

function routeAddresses() {
  const index = readFileSync(join(server.folder, 'index.html'), 'utf8');
  const setting = '<meta name="kelmar-magazine-origins" content="">';
  assert.ok(index.includes(setting), 'index.html has no empty kelmar-magazine-origins setting');
  const allowing = setting.replace('""', `"https://a.example ${other.origin}"`);
  server.routes['/allowing.html'] = { body: index.replace(setting, allowing) };
  server.routes['/issues/8.dat'] = { body: readFileSync(join(server.folder, 'kelmar.dat')) };
  server.routes['/elsewhere.dat'] = { redirect: `${other.origin}/kelmar.dat` };
  // An archive's page that embeds the reader, as README shows, and keeps
  // what the reader posts to it.
  server.routes['/archive.html'] = { body: '<!DOCTYPE html><script>window.kelmarMessages = [];' +
    'addEventListener("message", (event) => window.kelmarMessages.push(event.data));</script>' +
    '<iframe src="/?show==tv-www=" width="760" height="520" allow="autoplay; fullscreen"></iframe>' };
}

for (const row of kAddresses) {
  test(`?mag= ${row.what} is ${row.refused ? 'refused' : 'read'}`, async () => {
    const mag = row.mag();
    const requested = [];
    const othersBefore = other.requests.length;
    const page = await openPage(`${row.page || ''}?mag=${encodeURIComponent(mag)}`, null, requested);
    try {
      const fetched = row.fetched ? row.fetched() : [];
      if (row.refused) {
        await page.waitForSelector('body[data-state="refused"]', { timeout: kDeadline });
        const words = await page.$eval('#words', (e) => e.textContent);
        assert.match(words, row.refused);
        assert.ok(!words.includes(mag), `the refusal repeats the address: ${words}`);
        assert.equal(await page.$eval('#problem', (e) => e.hidden), false);
      } else {
        await waitForPicture(page, nativeRun('down-end').idle(0), 'the cover');
        assert.equal(await page.$eval('#status', (e) => e.textContent), `Reading ${fetched.at(-1)}`);
        assert.equal(await page.$eval('#magazine-name', (e) => e.textContent), fetched.at(-1).split('/').pop());
      }
      assert.deepEqual(magazineRequests(requested, row.page || ''), fetched);
      assert.deepEqual(other.requests.slice(othersBefore),
                       fetched.filter((url) => url.startsWith(other.origin)).map((url) => new URL(url).pathname));
    } finally {
      await closePage(page);
    }
  });
}

test('after a refused address, a magazine picked with "Open a magazine" is read', async () => {
  const page = await openPage(`?mag=${encodeURIComponent('data:application/octet-stream;base64,AAAA')}`);
  try {
    await page.waitForSelector('body[data-state="refused"]', { timeout: kDeadline });
    await (await page.$('#pick')).uploadFile(join(server.folder, 'kelmar.dat'));
    await waitForPicture(page, nativeRun('down-end').idle(0), 'the cover of the picked magazine');
    assert.equal(await page.$eval('#status', (e) => e.textContent), 'Reading kelmar.dat');
    assert.equal(await page.$eval('#problem', (e) => e.hidden), true);
  } finally {
    await closePage(page);
  }
});

// The canvas in windows of every kind: phones held both ways, a laptop,
// screens of two and three device pixels to a CSS pixel. Everywhere it lies
// inside the window in its shape (9:5, or 4:3 with ?crt), nothing of the
// page sticks out sideways, and it fills at least four fifths of the
// stage's side that limits it (at 1366x768, of the window's). Where dots
// is given, the picture is sharp at that many device pixels a dot; smooth,
// where no whole multiple fills the stage well or ?fit asks for any size.
const kPhone = { isMobile: true, hasTouch: true };
const kFits = [
  { what: 'a small phone upright', viewport: { width: 320, height: 568, deviceScaleFactor: 2, ...kPhone }, smooth: true },
  { what: 'a small phone on its side', viewport: { width: 568, height: 320, deviceScaleFactor: 2, ...kPhone } },
  { what: 'a small phone on its side, 4:3', query: '?crt', viewport: { width: 568, height: 320, deviceScaleFactor: 2, ...kPhone } },
  { what: 'a phone', viewport: { width: 390, height: 844, deviceScaleFactor: 3, ...kPhone }, smooth: true },
  { what: 'a laptop', viewport: { width: 1366, height: 768 }, smooth: true, window: true },
  { what: 'a laptop, 4:3', query: '?crt', viewport: { width: 1366, height: 768 }, smooth: true, window: true },
  { what: 'a large window', viewport: { width: 1600, height: 1200 }, dots: 2 },
  { what: 'a large window, 4:3', query: '?crt', viewport: { width: 1600, height: 1200 }, dots: 2 },
  { what: 'a large window with ?fit', query: '?fit', viewport: { width: 1600, height: 1200 }, smooth: true },
  { what: 'a laptop at 2x', viewport: { width: 1280, height: 800, deviceScaleFactor: 2 }, dots: 3 },
];

for (const row of kFits) {
  test(`the canvas fits ${row.what}`, async () => {
    const { width, height } = row.viewport;
    const page = await openPage(row.query || '', null, null, row.viewport);
    try {
      await page.waitForFunction(() => document.getElementById('screen').style.width !== '', { timeout: kDeadline });
      const shown = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        return { canvas: box('screen'), stage: box('stage'), wide: document.documentElement.scrollWidth,
                 smooth: document.getElementById('screen').classList.contains('smooth') };
      });
      const { canvas, stage } = shown;
      const at = `${canvas.width}x${canvas.height} at ${canvas.left},${canvas.top}`;
      assert.ok(canvas.left >= -0.5 && canvas.top >= -0.5 && canvas.right <= width + 0.5 && canvas.bottom <= height + 0.5,
                `the canvas ${at} leaves the window`);
      assert.ok(shown.wide <= width, `the page is ${shown.wide} CSS pixels wide`);
      const shape = (row.query || '').includes('crt') ? 4 / 3 : 9 / 5;
      assert.ok(Math.abs(canvas.width - canvas.height * shape) <= 1.5, `the canvas ${at} is out of shape`);
      const room = row.window ? { width, height } : stage;
      const fill = Math.max(canvas.width / room.width, canvas.height / room.height);
      assert.ok(fill >= 0.8, `the canvas ${at} fills ${fill.toFixed(2)} of ${room.width}x${room.height}`);
      if (row.smooth !== undefined || row.dots !== undefined) assert.equal(shown.smooth, Boolean(row.smooth));
      if (row.dots) assert.equal(canvas.width * (row.viewport.deviceScaleFactor || 1), 720 * row.dots, at);
    } finally {
      await closePage(page);
    }
  });
}

test('the 4:3 button switches the shape and back', async () => {
  const page = await openPage('', null, null, { width: 1600, height: 1200 });
  const shown = (size) => page.waitForFunction((wanted) => {
    const style = document.getElementById('screen').style;
    return `${style.width}x${style.height}` === wanted;
  }, { timeout: kDeadline, polling: 50 }, size);
  try {
    await shown('1440pxx800px');
    await page.click('#crt');
    await shown('1440pxx1080px');
    await page.click('#crt');
    await shown('1440pxx800px');
  } finally {
    await closePage(page);
  }
});

test('?show= in an archive\'s iframe opens the article at once, and its end is posted to the archive\'s page', async () => {
  const native = nativeRun('show');
  const page = await openPage('archive.html');
  try {
    const frame = page.frames().find((each) => each.url().includes('show='));
    await waitForPicture(frame, native.idle(0), 'the article of ?show=');
    await frame.focus('#screen');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.kelmarMessages.length > 0, { timeout: kDeadline });
    assert.deepEqual(await page.evaluate(() => window.kelmarMessages), [{ kelmar: 'ended', status: 0 }]);
    assert.equal(await frame.$eval('#ended', (e) => e.hidden), false);
  } finally {
    await closePage(page);
  }
});

// The accessibility tree's text under the node of that name, in order.
function treeText(node, name, inside = false) {
  const here = inside || (node.name === name && node.role !== 'StaticText');
  const own = here && node.role === 'StaticText' ? [node.name] : [];
  return own.concat(...(node.children || []).map((child) => treeText(child, name, here)));
}

test('the screen\'s text lies over the picture: the utf8 export of the page shown, read politely, selectable', async () => {
  const native = nativeRun('show');
  const text = exported('tv-www');
  const page = await openPage('?show==tv-www=');
  try {
    await waitForPicture(page, native.idle(0), 'the article');
    await waitForText(page, text, 'the article');
    const layer = await page.$eval('#text', (e) => ({ live: e.getAttribute('aria-live'), colour: getComputedStyle(e).color,
                                                       box: e.getBoundingClientRect().toJSON() }));
    assert.equal(layer.live, 'polite');
    assert.equal(layer.colour, 'rgba(0, 0, 0, 0)', 'the text shows over the picture');
    assert.deepEqual(layer.box, await page.$eval('#screen', (e) => e.getBoundingClientRect().toJSON()));
    const read = treeText(await page.accessibility.snapshot(), 'The screen\'s text').join('\n');
    const words = (lines) => lines.split(/\s+/).filter(Boolean);
    assert.deepEqual(words(read), words(text), 'what the accessibility tree reads');
    // A drag of the mouse along a row selects its text and types no key
    // (after a first click elsewhere: headless Chromium starts no selection
    // at the first press of a page).
    await page.click('#status');
    const from = await rowPoint(page, 3), box = layer.box;
    await page.mouse.move(box.x + 2, from.y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.6, from.y, { steps: 5 });
    await page.mouse.up();
    const selected = await page.evaluate(() => String(getSelection()));
    assert.ok(selected.trim().length > 0 && text.split('\n')[2].includes(selected.trim()), `selected ${selected}`);
    await new Promise((resolve) => setTimeout(resolve, 500));
    await waitForPicture(page, native.idle(0), 'the article after the drag');
    assert.equal(await page.$eval('body', (e) => e.dataset.state), 'running');
  } finally {
    await closePage(page);
  }
});

test('a ?tune= out of range is refused in the reader\'s words', async () => {
  const page = await openPage('?tune=9');
  try {
    await page.waitForSelector('body[data-state="ended"]', { timeout: kDeadline });
    assert.equal(await page.$eval('#words', (e) => e.textContent),
                 'The settings in this page\'s address are refused: --tune takes a number from 1 to 5, not \'9\'.');
  } finally {
    await closePage(page);
  }
});

test('?poster shows the cover and fetches neither the program nor the magazine until it is pressed', async () => {
  const requested = [];
  const page = await openPage('?poster', null, requested);
  const fetched = () => requested.map((url) => new URL(url).pathname).filter((path) => /\.(wasm|dat)$/.test(path));
  try {
    await page.waitForSelector('body[data-state="poster"]', { timeout: kDeadline });
    assert.equal(await page.$eval('#poster-cover', (e) => e.complete && e.naturalWidth), 720);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(fetched(), []);
    await page.click('#poster');
    await waitForPicture(page, nativeRun('down-end').idle(0), 'the cover after the poster');
    assert.deepEqual(fetched(), ['/kelmar.dat', '/kelmar.wasm']);
  } finally {
    await closePage(page);
  }
});

// The canvas's box on the page and the middle of a screen row (1 to 25)
// in it, over the menu's entries.
async function rowPoint(page, row) {
  const box = await page.$eval('#screen', (e) => e.getBoundingClientRect().toJSON());
  return { x: box.x + box.width * 0.8, y: box.y + ((row - 0.5) * box.height) / 25 };
}

async function tapRow(page, row) {
  const { x, y } = await rowPoint(page, row);
  await page.touchscreen.tap(x, y);
}

// Taps, swipes, the key bar, the back gesture and a two-finger tap on a
// phone, held against the native frames of the keys they stand for
// (Enter, three Downs, Enter, PgDn, Esc).
test('on a phone, taps and swipes are the reader\'s own keys, and the key bar, back and two fingers are Esc', async () => {
  const native = nativeRun('touch');
  const menu = native.idle(7), article = native.idle(5);
  const page = await openPage('', null, null, { width: 390, height: 844, deviceScaleFactor: 3, ...kPhone });
  try {
    await waitForPicture(page, native.idle(0), 'the cover');
    const box = await page.$eval('#screen', (e) => e.getBoundingClientRect().toJSON());
    assert.ok(box.left >= 0 && box.right <= 390 && box.top >= 0 && box.bottom <= 844, 'the canvas leaves the window');
    await tapRow(page, 13);
    await waitForPicture(page, native.idle(1), 'the menu after a tap on the cover');
    await page.waitForFunction(() => window.kelmarSound.context && window.kelmarSound.context.state === 'running',
                               { timeout: kDeadline }).catch(() => assert.fail('the first tap started no sound'));
    await tapRow(page, 19);
    await waitForPicture(page, native.idle(4), 'the menu with the fourth entry from the highlight tapped');
    await tapRow(page, 16);
    await waitForPicture(page, article, 'the article after a tap on the highlight');
    const from = await rowPoint(page, 20), to = await rowPoint(page, 4);
    await page.touchscreen.touchStart(from.x, from.y);
    await page.touchscreen.touchMove(to.x, to.y);
    await page.touchscreen.touchEnd();
    await waitForPicture(page, native.idle(6), 'the article a page on after a swipe up');
    await page.tap('#keys button[data-key="Escape"]');
    await waitForPicture(page, menu, 'the menu after the key bar\'s Esc');
    await tapRow(page, 16);
    await waitForPicture(page, article, 'the article opened again');
    await page.evaluate(() => history.back());
    await waitForPicture(page, menu, 'the menu after going back');
    await tapRow(page, 16);
    await waitForPicture(page, article, 'the article opened once more');
    const { x, y } = await rowPoint(page, 10);
    const touch = await page.createCDPSession();
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }, { x: x - 60, y, id: 2 }] });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitForPicture(page, menu, 'the menu after a two-finger tap');
  } finally {
    await closePage(page);
  }
});

test('a mouse click on the cover goes on to the menu', async () => {
  const native = nativeRun('touch');
  const page = await openPage();
  try {
    await waitForPicture(page, native.idle(0), 'the cover');
    const { x, y } = await rowPoint(page, 13);
    await page.mouse.click(x, y);
    await waitForPicture(page, native.idle(1), 'the menu after a click');
  } finally {
    await closePage(page);
  }
});

const kMusicRate = 49716;

// The first second of each tune as the native player renders it
// (interleaved 16-bit stereo after the 44 bytes of a WAV header).
function nativeTunes() {
  const folder = join(references, 'tunes');
  return readdirSync(folder).filter((name) => name.endsWith('.wav')).map((name) => {
    const bytes = readFileSync(join(folder, name));
    return { name, samples: new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length)) };
  });
}

// Counts the audio contexts the page makes, and asks the page for a copy
// of the first frames of the tune its audio thread plays.
function watchAudio(frames) {
  window.kelmarContexts = 0;
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      ++window.kelmarContexts;
    }
  };
  window.kelmarKeepFrames = frames;
}

const soundState = (page) => page.evaluate(() => ({
  contexts: window.kelmarContexts,
  said: document.getElementById('sound').textContent,
  button: document.getElementById('mute').textContent,
  counts: window.kelmarSound.counts,
  context: window.kelmarSound.context ? window.kelmarSound.context.state : 'none',
}));

const playedAtLeast = (page, frames, timeout) => page.waitForFunction(
  (wanted) => window.kelmarSound.counts.played >= wanted, { timeout, polling: 200 }, frames);

test('a key starts the tune ?tune= names: its first second is the native render, and 30 s play without running dry', async () => {
  const native = nativeRun('down-end');
  const tunes = nativeTunes();
  const page = await openPage('?tune=3', `(${watchAudio})(${kMusicRate})`);
  try {
    await waitForPicture(page, native.idle(0), 'the cover');
    const before = await soundState(page);
    assert.equal(before.contexts, 0, 'audio opened before a key');
    assert.match(before.said, /first key, tap or click/);
    await page.keyboard.press('ArrowDown');
    await playedAtLeast(page, kMusicRate, kDeadline);
    await page.waitForFunction(() => window.kelmarSound.kept, { timeout: kDeadline, polling: 200 });
    const played = await page.evaluate(() => [...window.kelmarSound.kept]);
    assert.equal(played.length, kMusicRate * 2);
    const same = tunes.filter((tune) => tune.samples.length === played.length && tune.samples.every((v, i) => v === played[i]));
    assert.deepEqual(same.map((tune) => tune.name.split('-')[0]), ['2'],
                     `the first second played is not the native render of tune 3 among ${tunes.map((t) => t.name)}`);
    assert.ok(played.some((v) => v !== 0), 'the first second is silent');
    // The tune plays on; the audio thread never runs dry.
    await playedAtLeast(page, kMusicRate * 30, kDeadline + 30000);
    const after = await soundState(page);
    assert.equal(after.counts.underruns, 0, 'the audio thread ran dry');
    assert.equal(after.said, '');
    assert.equal(after.contexts, 1);
  } finally {
    await closePage(page);
  }
});

test('?mute opens no audio until the button turns the sound on; Mute stops it again', async () => {
  const native = nativeRun('down-end');
  const page = await openPage('?mute', `(${watchAudio})(0)`);
  try {
    await waitForPicture(page, native.idle(0), 'the cover');
    await page.keyboard.press('ArrowDown');
    await waitForPicture(page, native.idle(1), 'the menu after Down');
    const muted = await soundState(page);
    assert.equal(muted.contexts, 0, 'audio opened under ?mute');
    assert.equal(muted.said, 'Sound is off.');
    assert.equal(muted.button, 'Sound on');
    await page.click('#mute');
    await playedAtLeast(page, kMusicRate / 4, kDeadline);
    await page.click('#mute');
    await page.waitForFunction(() => window.kelmarSound.context.state === 'suspended', { timeout: kDeadline });
    const again = await soundState(page);
    assert.equal(again.said, 'Sound is off.');
    assert.equal(again.contexts, 1);
  } finally {
    await closePage(page);
  }
});
