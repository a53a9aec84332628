// The screenshot of the page (docs/web.png): the built site in headless
// Chromium at 1000x560, the menu after Enter on the cover.
//   KELMAR_SITE=build-web/site KELMAR_CHROMIUM=$(command -v chromium) \
//   PUPPETEER=build-web/node/node_modules/puppeteer-core node web/screenshot.mjs OUT.png
// (tests/web/run installs puppeteer-core there.)
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require(process.env.PUPPETEER);
const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                 '--directory', process.env.KELMAR_SITE], { stdio: ['ignore', 'pipe', 'ignore'] });
const port = await new Promise((resolve) => {
  let seen = '';
  server.stdout.on('data', (data) => {
    seen += data;
    const found = /port (\d+)/.exec(seen);
    if (found) resolve(Number(found[1]));
  });
});
const profile = mkdtempSync(join(tmpdir(), 'kelmar-chromium-'));
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.KELMAR_CHROMIUM, headless: true, args,
                                         userDataDir: profile, defaultViewport: { width: 1000, height: 560 } });
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 30000 });
  // The cover's fade and then the menu's, each well under two seconds.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await page.keyboard.press('Enter');
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await page.screenshot({ path: process.argv[2] });
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
