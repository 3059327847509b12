// The page's frame rate in headless chromium (WebGL 2 on SwiftShader) at 640 x 480, two ways:
//
// - live: the page as a visitor has it, over SECONDS after one second of warm-up: the browser's
//   animation frames (counted by a requestAnimationFrame loop beside the page's own), the
//   page's frames (the core clears the picture once a frame: WebGL's clear, counted), and the
//   frame-rate captions the core itself showed every twentieth frame;
// - as fast as it can: the capture mode's 330 frames, which the page renders back to back in
//   slices of up to 40 ms per animation frame, timed from the first to the held last frame.
//
//   node bench/web_fps.mjs SITE [SECONDS]     (bench/web_fps.sh builds SITE and runs this)
//
// Headless chromium paces animation frames with its own timer, not a display's vertical sync,
// so "live" shows whether the page keeps up with 60 frames a second, not a display's refresh.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const lib = path.join(here, '../tests/web/lib');
const { startChromium } = await import(path.join(lib, 'browser.js'));
const { serveFolder } = await import(path.join(lib, 'server.js'));

const site = path.resolve(process.argv[2] ?? path.join(here, '../build/web/site'));
const seconds = Number(process.argv[3] ?? 5);
const fpsTitle = /^Kestrune {3}-=\[ FPS:(\d+) \]=-$/;

const server = await serveFolder(site);
const chromium = await startChromium({ width: 640, height: 480 });
try {
  const page = await chromium.browser.newPage();
  // The captions as the core writes them, and the animation frames, counted in the page.
  await page.evaluateOnNewDocument(() => {
    const record = { titles: [], frames: 0, clears: 0 };
    Object.defineProperty(window, '__benchRecord', { value: record });
    const count = () => {
      record.frames += 1;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
    // The page's frames: the core clears the picture once a frame.
    const clear = WebGL2RenderingContext.prototype.clear;
    WebGL2RenderingContext.prototype.clear = function (mask) {
      record.clears += 1;
      return clear.call(this, mask);
    };
    // Every caption the core sets, the same text again included; the title element's own text,
    // as document.title collapses the caption's spaces.
    new MutationObserver((mutations) => {
      const title = document.querySelector('title');
      if (title && mutations.some((mutation) => title.contains(mutation.target))) {
        record.titles.push(title.textContent);
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(`${server.origin}/kestrune.html`, { waitUntil: 'load' });
  await page.waitForFunction(
    (pattern) => new RegExp(pattern).test(document.querySelector('title')?.textContent),
    { timeout: 60000 }, fpsTitle.source);
  await new Promise((done) => setTimeout(done, 1000));
  const live = await page.evaluate((ms) => new Promise((done) => {
    const record = window.__benchRecord;
    const start = { at: performance.now(), frames: record.frames, clears: record.clears,
      titles: record.titles.length };
    setTimeout(() => {
      const at = performance.now();
      done({
        elapsed: at - start.at,
        animationFrames: record.frames - start.frames,
        pageFrames: record.clears - start.clears,
        captions: record.titles.slice(start.titles),
      });
    }, ms);
  }), seconds * 1000);
  const size = await page.$eval('pierce/#canvas', (canvas) => `${canvas.width}x${canvas.height}`);
  const rates = live.captions.map((title) => fpsTitle.exec(title)).filter(Boolean)
    .map((match) => Number(match[1]));
  const perSecond = (count) => (count / (live.elapsed / 1000)).toFixed(1);
  console.log(`canvas ${size}, ${(live.elapsed / 1000).toFixed(2)} s measured`);
  console.log(`animation frames: ${perSecond(live.animationFrames)} per second`);
  console.log(`page frames (the core's clears): ${perSecond(live.pageFrames)} per second`);
  if (rates.length > 0) {
    const mean = rates.reduce((sum, rate) => sum + rate, 0) / rates.length;
    console.log(`the core's FPS captions: ${rates.length}, from ${Math.min(...rates)} to ` +
      `${Math.max(...rates)}, mean ${mean.toFixed(1)}`);
  }
  await page.close();

  // The capture: the core's first caption comes after its 20th frame, the held frame after its
  // 330th, both timed in the page as the document changes.
  const capture = await chromium.browser.newPage();
  await capture.evaluateOnNewDocument(() => {
    const record = { firstCaption: null, done: null };
    Object.defineProperty(window, '__benchRecord', { value: record });
    new MutationObserver(() => {
      if (record.firstCaption === null && document.title.startsWith('Kestrune -=')) {
        record.firstCaption = performance.now();
      }
      if (record.done === null && document.body?.dataset.capture === 'done') {
        record.done = performance.now();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await capture.goto(`${server.origin}/kestrune.html?capture=5.5`, { waitUntil: 'load' });
  await capture.waitForFunction(() => window.__benchRecord.done !== null, { timeout: 120000 });
  const { firstCaption, done } = await capture.evaluate(() => window.__benchRecord);
  const captureSeconds = (done - firstCaption) / 1000;
  console.log(`capture mode, back to back: frames 21 to 330 in ${captureSeconds.toFixed(2)} s, ` +
    `${(310 / captureSeconds).toFixed(1)} frames per second`);
} finally {
  await chromium.close();
  await server.close();
}
