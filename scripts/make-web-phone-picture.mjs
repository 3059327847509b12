// Makes docs/kestrune-web-phone.png, the README's picture of the page on a phone: the built page
// (build/web/site) served by scripts/serve_site.py and opened in headless chromium as a phone
// of 390 x 844 CSS pixels at 2 device pixels each, with touch; one tap on the picture starts the
// sound and shows the controls, and the screenshot is taken while they show.
//
//   node scripts/make-web-phone-picture.mjs [SITE] [OUTPUT.png]
//
// Needs tests/web's packages (cd tests/web && npm ci --ignore-scripts) and the system's chromium.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..');
const { startChromium } = await import(path.join(root, 'tests/web/lib/browser.js'));
const site = path.resolve(process.argv[2] ?? path.join(root, 'build/web/site'));
const output = path.resolve(process.argv[3] ?? path.join(root, 'docs/kestrune-web-phone.png'));

const server = spawn('python3', [path.join(here, 'serve_site.py'), '--quiet', '--port', '0',
  site], { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolve, reject) => {
  server.once('exit', (code) => reject(new Error(`serve_site.py ended with ${code}`)));
  server.stdout.on('data', (chunk) => {
    const match = /at (http:\/\/[^/ ]+)\//.exec(String(chunk));
    if (match) {
      resolve(match[1]);
    }
  });
});
const chromium = await startChromium({ width: 390, height: 844 });
try {
  const page = await chromium.browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true,
    hasTouch: true });
  await page.goto(`${origin}/kestrune.html`, { waitUntil: 'load' });
  await page.waitForFunction(() => /FPS:\d+/.test(document.title), { timeout: 60000 });
  // Two seconds in, so the sparks are flying; the tap shows the controls for three more.
  await new Promise((done) => setTimeout(done, 2000));
  await page.touchscreen.tap(195, 300);
  await page.waitForSelector('pierce/#controls:not([hidden])', { visible: true });
  await new Promise((done) => setTimeout(done, 600)); // past the controls' fade-in
  fs.mkdirSync(path.dirname(output), { recursive: true });
  await page.screenshot({ path: output, type: 'png' });
  console.log(`${output}: ${fs.statSync(output).size} bytes`);
} finally {
  await chromium.close();
  server.kill();
}
