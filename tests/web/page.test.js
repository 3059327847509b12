// The web page in a real headless chromium: loading, captions, the picture, the keys, the
// sound graph, the missing data files, a resize and the capture mode against the native golden
// frame; then the page as web users have it (a phone's taps on the controls, a turn to
// landscape, a hidden tab, a lost context, the page from disk, offline and installable, reduced
// motion, a start-up failure) and the site's own server. One browser for all cases, each case
// in a fresh browser context of its own (the installability case in the browser's profile).
//
//   node --test page.test.js      (tests/web/run.sh installs the packages and runs this)
//
// KESTRUNE_WEB_SITE is the built page's folder (default build/web/site); KESTRUNE_CAPTURE the
// native capture tool, which renders the frames the missing-data cases compare with (default
// build/native/tools/capture/kestrune-capture); KESTRUNE_WEB_WORK keeps the pictures of a
// failed case (default build/web-tests).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startChromium } from './lib/browser.js';
import { difference, differencePicture, is, readPng, share, writePng } from './lib/pixels.js';
import { installProbe } from './lib/probe.js';
import { serveFolder } from './lib/server.js';
import { wavFacts } from './lib/wav.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.KESTRUNE_WEB_SITE ?? path.join(root, 'build/web/site'));
const work = path.resolve(process.env.KESTRUNE_WEB_WORK ?? path.join(root, 'build/web-tests'));
const captureTool = process.env.KESTRUNE_CAPTURE ??
  path.join(root, 'build/native/tools/capture/kestrune-capture');
const goldenPath = path.join(root, 'tests/data/golden/frame_5_5s.png');

// The build's list of the data files, the one the site is made from.
const dataFiles = fs.readFileSync(path.join(root, 'cmake/DataFiles.cmake'), 'utf8')
  .match(/^set\(KESTRUNE_DATA_FILES ([^)]+)\)$/m)[1].trim().split(/\s+/);
const fpsTitle = /^Kestrune {3}-=\[ FPS:\d+ \]=-$/;
// The capture mode's frame against a native one: at most 1 % of the pixels off by more than
// 8 in any channel (SwiftShader and llvmpipe round and filter a little differently).
const frameTolerance = 8;
const frameOutliers = 0.01;

let chromium;
let server;

before(async () => {
  for (const file of ['kestrune.html', 'kestrune.js', 'kestrune.wasm', ...dataFiles]) {
    assert.ok(fs.existsSync(path.join(site, file)),
      `${file} is not in ${site}: build the page first (cmake --preset web && cmake --build --preset web)`);
  }
  fs.mkdirSync(work, { recursive: true });
  server = await serveFolder(site);
  chromium = await startChromium({ width: 640, height: 480 });
});

after(async () => {
  await chromium?.close();
  await server?.close();
});

// Opens the page in a fresh browser context, with the probe in place and every console error,
// page error and failed request recorded. MISSING names data files answered with 404; EXPECTED
// lists patterns of console messages the case provokes itself. DEVICE is the viewport (a phone's
// touch and pixel ratio included), MEDIA the emulated media features, PATH the page's address
// on the server (or URL a whole address), PREPARE a function run in the page before its scripts.
// PROFILE opens it in the browser's own profile instead, for what an incognito context is
// refused (installing); nothing else uses that profile.
async function openPage({ query = '', missing = [], expected = [], width = 640, height = 480,
  device = null, media = [], path: address = '/kestrune.html', url = null, prepare = null,
  profile = false } = {}) {
  const context = profile ? chromium.browser.defaultBrowserContext() :
    await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(device ?? { width, height, deviceScaleFactor: 1 });
  if (media.length > 0) {
    await page.emulateMediaFeatures(media);
  }
  const trouble = [];
  const provoked = [];
  page.on('console', (message) => {
    const text = message.text();
    const url = message.location()?.url ?? '';
    // WebGL's own complaints come as warnings; a GL error is a fault of the page's drawing.
    if (message.type() === 'error' || (message.type() === 'warning' && /WebGL|GL_/.test(text))) {
      const own = missing.some((file) => url.endsWith(`/${file}`) || text.includes(file)) ||
        expected.some((pattern) => pattern.test(text));
      (own ? provoked : trouble).push(`console ${message.type()}: ${text} (${url})`);
    }
  });
  page.on('pageerror', (error) => trouble.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) =>
    trouble.push(`request failed: ${request.url()} (${request.failure()?.errorText})`));
  page.on('response', (response) => {
    const name = path.posix.basename(new URL(response.url()).pathname);
    if (response.status() >= 400) {
      (missing.includes(name) ? provoked : trouble).push(
        `HTTP ${response.status()}: ${response.url()}`);
    }
  });
  if (missing.length > 0) {
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const name = path.posix.basename(new URL(request.url()).pathname);
      if (missing.includes(name)) {
        request.respond({ status: 404, contentType: 'text/plain', body: 'not found' });
      } else {
        request.continue();
      }
    });
  }
  await page.evaluateOnNewDocument(installProbe);
  if (prepare) {
    await page.evaluateOnNewDocument(prepare);
  }
  await page.goto(url ?? `${server.origin}${address}${query}`, { waitUntil: 'load' });
  return {
    page,
    context,
    trouble,
    provoked,
    probe: () => page.evaluate(() => window.__kestruneProbe.snapshot()),
    close: () => (profile ? page.close() : context.close()),
  };
}

// Runs BODY on an opened page and closes it, failing on any trouble the page had meanwhile.
async function withPage(options, body) {
  const session = await openPage(options);
  try {
    await body(session);
    assert.deepEqual(session.trouble, [], 'the page had errors');
  } finally {
    await session.close();
  }
}

// The title as the page set it: document.title gives it with its runs of spaces collapsed,
// and the caption's three spaces are part of its form.
const titleText = (page) => page.evaluate(() => document.querySelector('title')?.textContent);

async function awaitFpsTitle(page) {
  await page.waitForFunction(
    (pattern) => new RegExp(pattern).test(document.querySelector('title')?.textContent),
    { timeout: 30000 }, fpsTitle.source);
}

// Waits until the page has drawn COUNT more animation frames.
function frames(page, count = 2) {
  return page.evaluate((n) => new Promise((done) => {
    const step = () => (--n <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

async function canvasPicture(page) {
  const canvas = await page.$('pierce/#canvas');
  assert.ok(canvas, 'the page has no #canvas');
  return readPng(Buffer.from(await canvas.screenshot({ type: 'png' })));
}

function keep(name, picture) {
  const file = path.join(work, `${name}.png`);
  writePng(file, picture);
  return file;
}

// Takes pictures of the canvas until CHECK(picture) returns null (it passed) or SECONDS have
// gone, then fails with the last verdict. The scene turns and sways: a check that holds at
// most moments (both horns side by side) is given a few moments to hold.
async function awaitPicture(page, name, check, seconds = 8) {
  const end = Date.now() + seconds * 1000;
  let verdict;
  let picture;
  let tries = 0;
  do {
    await frames(page, 2);
    picture = await canvasPicture(page);
    tries += 1;
    verdict = check(picture);
    if (verdict === null) {
      return { picture, tries };
    }
  } while (Date.now() < end);
  assert.fail(`${verdict} (the last of ${tries} pictures, kept as ${keep(name, picture)})`);
}

// Null when PICTURE shows the scene: the violet arc across the middle half of its upper 5/8,
// a horn on either side of the middle, and the see-through floor's grey in its lower half.
function sceneShares(picture) {
  const { width, height } = picture;
  const arc = share(picture, is.violet,
    { x: width / 4, y: 0, width: width / 2, height: Math.floor(height * 5 / 8) });
  const left = share(picture, is.horn, { x: 0, y: 0, width: width / 2, height });
  const right = share(picture, is.horn, { x: width / 2, y: 0, width: width / 2, height });
  const floor = share(picture, is.grey, { x: 0, y: height / 2, width, height: height / 2 });
  return { arc, left, right, floor };
}

function sceneFacts(picture) {
  const { arc, left, right, floor } = sceneShares(picture);
  return `arc ${arc.toFixed(4)}, horns ${left.toFixed(4)} and ${right.toFixed(4)}, ` +
    `floor ${floor.toFixed(3)} of their regions`;
}

function showsScene(picture) {
  const { arc, left, right, floor } = sceneShares(picture);
  if (arc <= 0.002 || left < 0.003 || right < 0.003 || floor < 0.5) {
    return `not the scene: ${sceneFacts(picture)}`;
  }
  return null;
}

test('the page loads and runs without errors', async () => {
  await withPage({}, async ({ page }) => {
    await awaitFpsTitle(page);
    const before = await page.evaluate(() => performance.now());
    await frames(page, 30);
    const elapsed = await page.evaluate((t) => performance.now() - t, before);
    assert.ok(elapsed < 10000, `30 frames took ${elapsed} ms`);
  });
});

test('the title and the caption take the frame-rate form', async () => {
  await withPage({}, async ({ page, probe }) => {
    await awaitFpsTitle(page);
    await frames(page, 45); // two more captions at least
    const { titles } = await probe();
    assert.equal(titles[0], 'Kestrune', `the first title is '${titles[0]}'`);
    const odd = titles.slice(1).filter((title) => !fpsTitle.test(title));
    assert.deepEqual(odd, [], 'titles not of the form "Kestrune   -=[ FPS:N ]=-"');
    const { title, caption, shown } = await page.evaluate(() => ({
      title: document.querySelector('title')?.textContent,
      shown: document.title,
      caption: __kestrunePart('caption')?.textContent,
    }));
    assert.equal(caption, title, '#caption does not show the title');
    assert.equal(shown, title.replace(/ +/g, ' '), 'document.title is not the title');
    const rate = Number(/FPS:(\d+)/.exec(title)[1]);
    assert.ok(rate > 0 && rate < 1000, `an unlikely frame rate: ${title}`);
  });
});

test('a picture shows the arc, both horns and the floor', async (t) => {
  await withPage({}, async ({ page }) => {
    await awaitFpsTitle(page);
    const { picture, tries } = await awaitPicture(page, 'scene', showsScene);
    t.diagnostic(`${sceneFacts(picture)} (picture ${tries})`);
    assert.equal(`${picture.width}x${picture.height}`, '640x480');
    // The background is black: most of the top strip shows nothing of the scene.
    const black = share(picture, is.black, { x: 0, y: 0, width: 640, height: 48 });
    assert.ok(black > 0.5, `the background is not black (${black} of the top strip is)`);
  });
});

test('T makes the floor opaque and T again see-through', async (t) => {
  await withPage({}, async ({ page }) => {
    await awaitFpsTitle(page);
    // The see-through floor is grey over the reflections; the opaque one mauve. Counted over
    // the lower half, where the floor is at every moment of the turn.
    const lower = { x: 0, y: 240, width: 640, height: 240 };
    const counts = async () => {
      await frames(page, 3);
      const picture = await canvasPicture(page);
      return { picture, mauve: share(picture, is.mauve, lower), grey: share(picture, is.grey, lower) };
    };
    const seeThrough = await counts();
    await page.keyboard.press('t');
    // A key is a gesture too: the hint goes and the loop starts, as on a click.
    await page.waitForFunction(
      () => window.__kestruneProbe.sources.some((source) => source.starts.length > 0),
      { timeout: 10000 });
    assert.ok(await page.$eval('pierce/#sound-hint', (hint) => hint.checkVisibility?.() === false),
      'the hint is still shown after the first key');
    const opaque = await counts();
    await page.keyboard.press('t');
    const again = await counts();
    const facts = [seeThrough, opaque, again]
      .map(({ mauve, grey }) => `mauve ${mauve.toFixed(3)} grey ${grey.toFixed(3)}`).join('; ');
    const ok = seeThrough.grey > 3 * seeThrough.mauve && opaque.mauve > 3 * opaque.grey &&
      opaque.mauve > 3 * seeThrough.mauve && again.grey > 3 * again.mauve;
    if (!ok) {
      ['see-through', 'opaque', 'see-through-again'].forEach((name, i) =>
        keep(`floor-${name}`, [seeThrough, opaque, again][i].picture));
    }
    t.diagnostic(`the lower half: ${facts}`);
    assert.ok(ok, `T does not switch the floor between see-through and opaque: ${facts}`);
  });
});

describe('sound', () => {
  const wav = () => wavFacts(path.join(site, 'zintloop.wav'));

  // The started sources of the probe's record, in order.
  const started = (record) => record.sources.filter((source) => source.starts.length > 0);

  test('the loop plays from an AudioBuffer after the first click; S stops it, S starts it from 0',
    async (t) => {
      await withPage({}, async ({ page, probe }) => {
        await awaitFpsTitle(page);
        const hint = await page.$('pierce/#sound-hint');
        assert.ok(hint, 'the page has no #sound-hint');
        assert.equal((await hint.evaluate((e) => e.textContent)).trim(), 'click for sound');
        assert.ok(await hint.isVisible(), 'the hint is not shown before the first click');
        assert.equal(await hint.evaluate((e) => e.closest('canvas')), null);
        let record = await probe();
        assert.equal(started(record).length, 0, 'a sound started before any gesture');

        await page.mouse.click(320, 240);
        await page.waitForFunction(
          () => window.__kestruneProbe.sources.some((source) => source.starts.length > 0),
          { timeout: 10000 });
        await page.waitForFunction(() => {
          const { contexts } = window.__kestruneProbe.snapshot();
          return contexts.length > 0 && contexts.every((context) => context.state === 'running');
        }, { timeout: 10000 });
        assert.ok(await hint.isHidden(), 'the hint is still shown after the click');

        record = await probe();
        assert.equal(record.contexts.length, 1, 'not one AudioContext');
        const facts = wav();
        const [context] = record.contexts;
        const first = started(record);
        assert.equal(first.length, 1, 'not one source started');
        const [start] = first[0].starts;
        assert.equal(first[0].starts.length, 1);
        assert.equal(start.offset, 0, 'the loop does not start from its first sample');
        assert.equal(start.loop, true, 'the source is not set to loop');
        assert.equal(typeof start.buffer, 'number', 'the source plays no decoded AudioBuffer');
        assert.ok(first[0].toDestination, 'the source does not reach the destination');
        const decoded = record.decoded[start.buffer];
        assert.equal(decoded.channels, facts.channels);
        // decodeAudioData resamples to the context's rate: the same duration, give or take
        // the rounding of one frame.
        const expected = facts.frames * decoded.sampleRate / facts.sampleRate;
        assert.equal(decoded.sampleRate, context.sampleRate);
        assert.ok(Math.abs(decoded.length - expected) <= 1,
          `the buffer has ${decoded.length} frames at ${decoded.sampleRate} Hz; the WAV ` +
          `${facts.frames} at ${facts.sampleRate} Hz`);
        t.diagnostic(`the buffer: ${decoded.length} frames at ${decoded.sampleRate} Hz, ` +
          `${decoded.channels} channel(s); the WAV: ${facts.frames} at ${facts.sampleRate} Hz`);
        // The graph runs: the context's clock goes on.
        const clock = (await probe()).contexts[0].currentTime;
        await new Promise((done) => setTimeout(done, 300));
        assert.ok((await probe()).contexts[0].currentTime > clock, 'the audio clock stands still');

        await page.keyboard.press('s');
        await page.waitForFunction(() => window.__kestruneProbe.sources[0]?.stops > 0,
          { timeout: 5000 });
        await frames(page, 10);
        record = await probe();
        assert.equal(record.sources[0].disconnects > 0, true, 'the stopped source stays connected');
        assert.equal(started(record).length, 1, 'S started a sound instead of stopping it');

        // Shift or not, as on the desktop.
        await page.keyboard.down('Shift');
        await page.keyboard.press('S');
        await page.keyboard.up('Shift');
        await page.waitForFunction(
          () => window.__kestruneProbe.sources.filter((s) => s.starts.length > 0).length > 1,
          { timeout: 5000 });
        record = await probe();
        const again = started(record);
        assert.equal(again.length, 2, 'S again did not start one new source');
        assert.equal(again[1].starts[0].offset, 0, 'the loop does not start again from 0');
        assert.equal(again[1].starts[0].loop, true);
        assert.equal(again[1].starts[0].buffer, start.buffer, 'not the same decoded buffer');
        assert.ok(again[1].toDestination, 'the new source does not reach the destination');
        assert.equal(record.contexts.length, 1, 'S made another AudioContext');
        assert.equal(record.sources[0].starts.length, 1);
      });
    });
});

// Each data file answered with 404, as the desktop without that file: the JPEGs' textures
// become the checkerboard where they show, and the missing WAV plays nothing.
describe('a missing data file', () => {
  const golden = () => readPng(goldenPath);
  const floorCorner = { x: 0, y: 400, width: 120, height: 80 }; // only floor, in the 5.5 s frame
  const bright = (r, g, b) => Math.max(r, g, b) > 180;
  const region = (picture, { x, y, width, height }) => {
    const data = Buffer.alloc(width * height * 4);
    for (let row = 0; row < height; row += 1) {
      picture.data.copy(data, row * width * 4, ((y + row) * picture.width + x) * 4,
        ((y + row) * picture.width + x + width) * 4);
    }
    return { width, height, data };
  };
  const cornerChange = (picture, full) =>
    difference(region(picture, floorCorner), region(full, floorCorner), frameTolerance).share;

  // What must change in the 5.5 s frame without the file, against the frame with every file.
  const jpegCases = [
    {
      file: 'envmap.jpg',
      what: 'the horns lose their environment picture',
      check: (picture, full) => {
        const horn = share(picture, is.horn);
        const fullHorn = share(full, is.horn);
        assert.ok(horn < 0.2 * fullHorn, `horn pixels ${horn} (${fullHorn} with the picture)`);
        assert.ok(cornerChange(picture, full) < frameOutliers, 'the floor changed too');
      },
    },
    {
      file: 'lens.jpg',
      what: 'the sparks become squares',
      check: (picture, full) => {
        const lit = share(picture, bright);
        const fullLit = share(full, bright);
        assert.ok(lit > 2 * fullLit, `bright pixels ${lit} (${fullLit} with the picture)`);
        assert.ok(share(picture, is.horn) > 0.5 * share(full, is.horn), 'the horns changed too');
        assert.ok(cornerChange(picture, full) < frameOutliers, 'the floor changed too');
      },
    },
    {
      file: 'metal2.jpg',
      what: 'the floor loses its metal',
      check: (picture, full) => {
        const change = cornerChange(picture, full);
        assert.ok(change > 0.25, `only ${change} of the floor's corner changed`);
        assert.ok(share(picture, is.horn) > 0.5 * share(full, is.horn), 'the horns changed too');
      },
    },
  ];

  for (const { file, what, check } of jpegCases) {
    test(`${file}: ${what}, as the desktop draws it`, async (t) => {
      await withPage({ query: '?capture=5.5', missing: [file] }, async ({ page, provoked }) => {
        const picture = await capturedFrame(page);
        const name = `missing-${path.parse(file).name}`;
        const full = golden();
        try {
          check(picture, full);
          // The desktop's own frame without the file, from the native capture tool.
          const native = nativeFrameWithout(file);
          const diff = difference(picture, native, frameTolerance);
          if (diff.share > frameOutliers) {
            writePng(path.join(work, `${name}-native.png`), native);
            writePng(path.join(work, `${name}-difference.png`),
              differencePicture(picture, native, frameTolerance));
          }
          t.diagnostic(`against the desktop's frame without ${file}: ` +
            `${(diff.share * 100).toFixed(3)} % of the pixels beyond ${frameTolerance} ` +
            `(worst ${diff.worst}); against the frame with it: ` +
            `${(difference(picture, full, frameTolerance).share * 100).toFixed(1)} %`);
          assert.ok(diff.share <= frameOutliers, `${diff.beyond} of ${diff.pixels} pixels ` +
            `differ from the desktop's frame by more than ${frameTolerance} (worst ${diff.worst})`);
        } catch (error) {
          keep(name, picture);
          throw error;
        }
        assert.ok(provoked.length > 0, `${file} was never asked for`);
      });
    });
  }

  test('zintloop.wav: no sound starts, the page runs on', async () => {
    await withPage({ missing: ['zintloop.wav'] }, async ({ page, probe, provoked }) => {
      await awaitFpsTitle(page);
      await page.mouse.click(320, 240);
      await page.keyboard.press('s');
      await page.keyboard.press('s');
      await frames(page, 30);
      const record = await probe();
      assert.equal(record.sources.filter((source) => source.starts.length > 0).length, 0,
        'a sound source started without the WAV');
      assert.equal(record.decoded.length, 0, 'something was decoded without the WAV');
      assert.ok(provoked.length > 0, 'zintloop.wav was never asked for');
      assert.ok(fpsTitle.test(await titleText(page)), 'the frames stopped');
      await awaitPicture(page, 'missing-zintloop', showsScene);
    });
  });
});

// The native capture tool's 5.5 s frame from a data folder without FILE.
function nativeFrameWithout(file) {
  assert.ok(fs.existsSync(captureTool), `no native capture tool at ${captureTool} to draw the ` +
    'desktop\'s frame (build the native preset, or set KESTRUNE_CAPTURE)');
  const folder = fs.mkdtempSync(path.join(work, 'native-'));
  try {
    fs.mkdirSync(path.join(folder, 'data'));
    for (const other of dataFiles.filter((name) => name !== file)) {
      fs.copyFileSync(path.join(site, other), path.join(folder, 'data', other));
    }
    execFileSync(captureTool, ['--fps', '60', '--start', '329', '--frames', '1', '--size',
      '640x480', '--data', path.join(folder, 'data'), '--out', path.join(folder, 'out')],
    { env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1' }, stdio: 'pipe' });
    return readPng(path.join(folder, 'out', 'frame-0000.png'));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The capture mode's held frame: 330 frames of 1/60 s on a 640 x 480 canvas.
async function capturedFrame(page) {
  await page.waitForFunction(() => document.body?.dataset.capture === 'done',
    { timeout: 120000 });
  const size = await page.$eval('pierce/#canvas', (canvas) => ({
    buffer: `${canvas.width}x${canvas.height}`,
    shown: `${canvas.clientWidth}x${canvas.clientHeight}`,
  }));
  assert.deepEqual(size, { buffer: '640x480', shown: '640x480' });
  // Held: later pictures are the same frame.
  const picture = await canvasPicture(page);
  await frames(page, 5);
  const later = await canvasPicture(page);
  assert.equal(difference(picture, later, 0).beyond, 0, 'the captured frame does not hold');
  return picture;
}

test('a resize: the canvas, its drawing buffer and the viewport follow the window', async (t) => {
  await withPage({}, async ({ page, probe }) => {
    await awaitFpsTitle(page);
    for (const [width, height] of [[900, 600], [400, 300], [640, 480]]) {
      await page.setViewport({ width, height, deviceScaleFactor: 1 });
      await page.waitForFunction((w, h) => {
        const viewport = window.__kestruneProbe.viewport;
        return viewport?.width === w && viewport?.height === h;
      }, { timeout: 10000 }, width, height);
      const sizes = await page.$eval('pierce/#canvas', (canvas) => {
        const gl = canvas.getContext('webgl2');
        return {
          shown: `${canvas.clientWidth}x${canvas.clientHeight}`,
          buffer: `${canvas.width}x${canvas.height}`,
          drawing: gl ? `${gl.drawingBufferWidth}x${gl.drawingBufferHeight}` : 'no WebGL 2',
        };
      });
      const size = `${width}x${height}`;
      assert.deepEqual(sizes, { shown: size, buffer: size, drawing: size });
      const { viewport } = await probe();
      assert.deepEqual(viewport, { x: 0, y: 0, width, height });
      const { picture, tries } = await awaitPicture(page, `resized-${size}`, showsScene);
      assert.equal(`${picture.width}x${picture.height}`, size);
      t.diagnostic(`${size}: ${sceneFacts(picture)} (picture ${tries})`);
    }
  });
});

test('the capture mode holds the 5.5 s frame of the desktop\'s golden picture', async (t) => {
  await withPage({ query: '?capture=5.5' }, async ({ page }) => {
    const picture = await capturedFrame(page);
    const diff = difference(picture, readPng(goldenPath), frameTolerance);
    if (diff.share > frameOutliers) {
      keep('capture-5.5', picture);
      keep('capture-5.5-difference', differencePicture(picture, readPng(goldenPath), frameTolerance));
    }
    assert.ok(diff.share <= frameOutliers, `${diff.beyond} of ${diff.pixels} pixels differ from ` +
      `the golden frame by more than ${frameTolerance} (worst ${diff.worst})`);
    t.diagnostic(`${(diff.share * 100).toFixed(3)} % of the pixels beyond ${frameTolerance}, ` +
      `worst ${diff.worst}`);
  });
});

// --- The page as web users have it: phones, turns, background tabs, lost contexts, disk,
// offline, and its manners ---

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const reducedMotion = [{ name: 'prefers-reduced-motion', value: 'reduce' }];
const projectVersion = /project\(kestrune VERSION (\S+)/
  .exec(fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8'))[1];

// The control of that accessible name, as assistive technology finds it.
const control = (page, name, options = {}) =>
  page.waitForSelector(`::-p-aria([name="${name}"][role="button"])`,
    { visible: true, timeout: 10000, ...options });

const started = (record) => record.sources.filter((source) => source.starts.length > 0);
const audioState = async (page) => (await page.evaluate(
  () => window.__kestruneProbe.snapshot().contexts.map((context) => context.state)));
const awaitAudioState = (page, state) => page.waitForFunction((wanted) => {
  const { contexts } = window.__kestruneProbe.snapshot();
  return contexts.length === 1 && contexts[0].state === wanted;
}, { timeout: 10000 }, state);

// Two pictures of the canvas MS apart, identical while nothing is drawn: compared between the
// labels at the top and the controls at the foot, which fade in and out over the picture.
async function holds(page, ms = 600) {
  const band = (picture) => {
    const top = Math.floor(picture.height * 0.15);
    const rows = Math.floor(picture.height * 0.6);
    const row = picture.width * 4;
    return { width: picture.width, height: rows,
      data: picture.data.subarray(top * row, (top + rows) * row) };
  };
  const first = band(await canvasPicture(page));
  await new Promise((done) => setTimeout(done, ms));
  return difference(first, band(await canvasPicture(page)), 0).beyond === 0;
}

const lowerHalf = (picture) => ({ x: 0, y: Math.floor(picture.height / 2), width: picture.width,
  height: Math.floor(picture.height / 2) });

test('on a phone every control works by tap, the audio follows, and the controls fade',
  async (t) => {
    await withPage({ device: phone }, async ({ page, probe }) => {
      await awaitFpsTitle(page);
      assert.equal(await page.$eval('pierce/#sound-hint', (hint) => hint.textContent), 'tap for sound');
      // Each control by its accessible name, big enough for a finger.
      for (const name of ['Sound', 'Opaque floor', 'Pause']) {
        const box = await (await control(page, name)).boundingBox();
        assert.ok(box.width >= 44 && box.height >= 44, `${name} is ${box.width} x ${box.height}`);
      }
      // A tap on the picture wakes the controls and, the first time, unlocks the audio.
      const wake = () => page.touchscreen.tap(195, 300);
      const tap = async (name) => {
        await wake();
        await (await control(page, name)).tap();
      };
      await wake();
      await page.waitForFunction(
        () => window.__kestruneProbe.sources.filter((s) => s.starts.length > 0).length === 1,
        { timeout: 10000 }).catch(async () => {
        assert.fail(`no sound after the first tap: ${JSON.stringify(await probe())}`);
      });
      await awaitAudioState(page, 'running');
      const pressed = async (name) => (await control(page, name)).evaluate(
        (button) => button.getAttribute('aria-pressed'));
      assert.equal(await pressed('Sound'), 'true');

      await tap('Sound');
      await page.waitForFunction(() => window.__kestruneProbe.sources[0]?.stops > 0,
        { timeout: 5000 });
      assert.equal(await pressed('Sound'), 'false');
      await tap('Sound');
      await page.waitForFunction(
        () => window.__kestruneProbe.sources.filter((s) => s.starts.length > 0).length === 2,
        { timeout: 5000 });
      const again = started(await probe());
      assert.equal(again[1].starts[0].offset, 0, 'the loop does not start again from 0');
      assert.equal(await pressed('Sound'), 'true');

      await tap('Opaque floor');
      assert.equal(await pressed('Opaque floor'), 'true');
      const { picture } = await awaitPicture(page, 'phone-opaque-floor', (p) => {
        const mauve = share(p, is.mauve, lowerHalf(p));
        return mauve > 3 * share(p, is.grey, lowerHalf(p)) ? null : `the floor is not opaque (${mauve})`;
      });
      t.diagnostic(`opaque floor: ${picture.width} x ${picture.height}, mauve ` +
        `${share(picture, is.mauve, lowerHalf(picture)).toFixed(3)} of the lower half`);
      await tap('Opaque floor');
      assert.equal(await pressed('Opaque floor'), 'false');

      const fullscreenable = await page.evaluate(() => document.fullscreenEnabled);
      if (fullscreenable) {
        await tap('Full screen');
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
        assert.equal(await pressed('Full screen'), 'true');
        await tap('Full screen');
        await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
      } else {
        assert.equal(await page.$eval('pierce/#control-fullscreen', (b) => b.hidden), true,
          'a full-screen control where the browser has no full screen');
      }
      t.diagnostic(`full screen ${fullscreenable ? 'entered and left' : 'not offered'}`);

      await tap('Pause');
      await control(page, 'Play');
      await awaitAudioState(page, 'suspended');
      assert.ok(await holds(page), 'the picture moves while paused');
      await tap('Play');
      await control(page, 'Pause');
      await awaitAudioState(page, 'running');
      assert.ok(!(await holds(page)), 'the picture stands still after Play');

      // Left alone, the controls fade and take no taps; a tap brings them back.
      await page.waitForFunction(() => document.querySelector('kestrune-effect').classList.contains('idle'),
        { timeout: 8000 });
      await page.waitForFunction(
        () => getComputedStyle(__kestrunePart('chrome')).opacity === '0',
        { timeout: 3000 });
      await wake();
      await control(page, 'Pause');
      assert.equal(await page.evaluate(() => document.querySelector('kestrune-effect').classList.contains('idle')), false);
      assert.deepEqual(await audioState(page), ['running']);
    });
  });

test('the keys: S and T as on the desktop, Space pauses and plays, F is full screen',
  async () => {
    await withPage({}, async ({ page, probe }) => {
      await awaitFpsTitle(page);
      await page.keyboard.press('Space'); // a gesture too: the audio starts, then holds
      await control(page, 'Play');
      await awaitAudioState(page, 'suspended');
      assert.ok(await holds(page), 'the picture moves after Space');
      await page.keyboard.press('Space');
      await control(page, 'Pause');
      await awaitAudioState(page, 'running');
      await page.keyboard.press('t');
      assert.equal(await (await control(page, 'Opaque floor')).evaluate(
        (b) => b.getAttribute('aria-pressed')), 'true');
      await page.keyboard.press('s');
      await page.waitForFunction(() => window.__kestruneProbe.sources[0]?.stops > 0,
        { timeout: 5000 });
      assert.equal(started(await probe()).length, 1);
      if (await page.evaluate(() => document.fullscreenEnabled)) {
        await page.keyboard.press('f');
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
        await page.keyboard.press('f');
        await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
      }
      // Space on a focused control presses that control only.
      await (await control(page, 'Opaque floor')).focus();
      await page.keyboard.press('Space');
      await control(page, 'Pause');
      assert.equal(await (await control(page, 'Opaque floor')).evaluate(
        (b) => b.getAttribute('aria-pressed')), 'false');
      // After a click on a control, Space pauses again.
      await (await control(page, 'Opaque floor')).click();
      await page.keyboard.press('Space');
      await control(page, 'Play');
      assert.equal(await (await control(page, 'Opaque floor')).evaluate(
        (b) => b.getAttribute('aria-pressed')), 'true');
    });
  });

// The held frames of two captures that follow the page's shape: one opened in landscape, one
// opened upright under reduced motion (so it holds at its first frame), turned, then played on.
test('a phone turned from portrait to landscape shows the picture of one opened in landscape',
  async (t) => {
    const landscape = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
    const portrait = { ...landscape, width: 390, height: 844 };
    const query = '?capture=5.5&size=window';
    let opened;
    await withPage({ query, device: landscape }, async ({ page }) => {
      await page.waitForFunction(() => document.body?.dataset.capture === 'done',
        { timeout: 120000 });
      opened = await canvasPicture(page);
    });
    await withPage({ query, device: portrait, media: reducedMotion }, async ({ page }) => {
      await page.waitForFunction(() => __kestrunePart('notice').hidden,
        { timeout: 60000 });
      assert.equal(await page.$eval('pierce/#canvas', (c) => `${c.width}x${c.height}`), '390x844');
      await page.setViewport(landscape);
      await page.waitForFunction(() => __kestrunePart('canvas').width === 844,
        { timeout: 10000 });
      await frames(page, 3);
      assert.equal(await page.evaluate(() => document.body.dataset.capture), undefined,
        'the capture ran on before it was played');
      await page.keyboard.press('Space');
      await page.waitForFunction(() => document.body?.dataset.capture === 'done',
        { timeout: 120000 });
      const turned = await canvasPicture(page);
      assert.equal(`${turned.width}x${turned.height}`, '844x390');
      const diff = difference(turned, opened, frameTolerance);
      t.diagnostic(`${(diff.share * 100).toFixed(3)} % of the pixels beyond ${frameTolerance}, ` +
        `worst ${diff.worst}`);
      if (diff.share > frameOutliers) {
        keep('turned', turned);
        keep('opened-landscape', opened);
      }
      assert.ok(diff.share <= frameOutliers, `${diff.beyond} of ${diff.pixels} pixels differ`);
      assert.ok(showsScene(turned) === null, showsScene(turned));
    });
  });

// Hidden and shown again as a background tab would be: document.visibilityState overridden and
// visibilitychange dispatched, which is what the page listens to (headless chromium keeps its
// one tab visible). The first step after it is read from the page's kept trace.
test('a tab hidden for 10 s comes back with a first step of one frame, silent while hidden',
  async (t) => {
    await withPage({}, async ({ page }) => {
      await awaitFpsTitle(page);
      await page.mouse.click(320, 240);
      await awaitAudioState(page, 'running');
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'visibilityState',
          { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      await awaitAudioState(page, 'suspended');
      await new Promise((done) => setTimeout(done, 10000));
      assert.deepEqual(await audioState(page), ['suspended']);
      await setHidden(false);
      const line = await page.waitForFunction(
        () => document.querySelector('kestrune-effect').trace.find((l) => l.startsWith('Clock resumed')),
        { timeout: 10000 }).then((handle) => handle.jsonValue());
      t.diagnostic(line);
      const [, unseen, step] = /([\d.]+) s unseen taken out, first step ([\d.]+) s/.exec(line);
      assert.ok(Number(unseen) >= 9.9, `only ${unseen} s taken out`);
      assert.ok(Number(step) < 0.1, `the first step back is ${step} s`);
      await awaitAudioState(page, 'running');
      await awaitPicture(page, 'after-hidden', showsScene);
    });
  });

test('a lost WebGL context is survived: the page says so, and the arc is back within 2 s',
  async (t) => {
    const expected = [/CONTEXT_LOST/i, /context lost/i, /WebGL context was lost/i];
    await withPage({ expected }, async ({ page }) => {
      await awaitFpsTitle(page);
      await awaitPicture(page, 'before-loss', showsScene);
      await page.evaluate(() => {
        const canvas = __kestrunePart('canvas');
        window.__loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
        window.__loseContext.loseContext();
      });
      await page.waitForFunction(() => {
        const notice = __kestrunePart('notice');
        return !notice.hidden && /lost/.test(notice.textContent);
      }, { timeout: 5000 });
      await frames(page, 10);
      const start = Date.now();
      await page.evaluate(() => window.__loseContext.restoreContext());
      const { picture, tries } = await awaitPicture(page, 'after-restore', showsScene, 2);
      const took = Date.now() - start;
      t.diagnostic(`the scene back after ${took} ms (picture ${tries}): ${sceneFacts(picture)}`);
      assert.ok(took <= 2000, `the arc took ${took} ms to come back`);
      assert.equal(await page.$eval('pierce/#notice', (notice) => notice.hidden), true);
      // Its textures came back with it: T still switches the floor.
      await page.keyboard.press('t');
      await awaitPicture(page, 'after-restore-opaque', (p) =>
        share(p, is.mauve, lowerHalf(p)) > 0.5 ? null : 'the floor is not opaque');
    });
  });

test('opened from disk, the page says in one line that it must be served', async () => {
  await withPage({ url: `file://${path.join(site, 'kestrune.html')}` }, async ({ page }) => {
    const line = await page.waitForFunction(() => {
      const notice = document.getElementById('disk');
      return notice && !notice.hidden && notice.textContent;
    }, { timeout: 10000 }).then((handle) => handle.jsonValue());
    assert.match(line, /scripts\/serve-web\.sh/);
    assert.equal(line.split('\n').length, 1);
    // Nothing was asked for: the element was never defined.
    assert.equal(await page.evaluate(() => customElements.get('kestrune-effect')), undefined);
    assert.match(await page.title(), /^Kestrune/);
    await new Promise((done) => setTimeout(done, 1000)); // no late rejection either
  });
});

test('the folder\'s address opens the page; installable; after one visit it starts offline',
  async (t) => {
    await withPage({ path: '/', profile: true }, async ({ page, probe }) => {
      await awaitFpsTitle(page);
      const manners = await page.evaluate(() => ({
        description: document.querySelector('meta[name="description"]')?.content ?? '',
        about: document.getElementById('about')?.textContent ?? '',
      }));
      assert.match(manners.description, /Kestrune/);
      assert.ok(manners.about.includes(`Kestrune ${projectVersion}`), manners.about);
      assert.match(manners.about, /MIT/);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
        { timeout: 30000 });
      const session = await page.createCDPSession();
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const { url: manifestUrl, errors } = await session.send('Page.getAppManifest');
      assert.deepEqual(errors, [], `the manifest ${manifestUrl} has errors`);

      await page.setOfflineMode(true);
      const fromWorker = [];
      page.on('response', (response) => fromWorker.push(response.fromServiceWorker()));
      await page.reload({ waitUntil: 'load' });
      await awaitFpsTitle(page);
      await awaitPicture(page, 'offline', showsScene);
      assert.ok(fromWorker.length > 0 && fromWorker.every(Boolean),
        'not every file came from the offline copy');
      // The sound, which came after the first frame, is in the offline copy too.
      await page.mouse.click(320, 240);
      await page.waitForFunction(
        () => window.__kestruneProbe.sources.filter((s) => s.starts.length > 0).length === 1,
        { timeout: 10000 }).catch(async () => assert.fail(JSON.stringify(await probe())));
      t.diagnostic(`offline: ${fromWorker.length} responses, all from the service worker`);
    });
  });

test('under reduced motion the page starts paused, its play control showing', async () => {
  await withPage({ media: reducedMotion }, async ({ page }) => {
    const play = await control(page, 'Play', { timeout: 30000 });
    await awaitPicture(page, 'reduced-motion', showsScene);
    await new Promise((done) => setTimeout(done, 3500)); // past the controls' fading time
    assert.ok(await holds(page), 'the picture moves under reduced motion');
    assert.ok(await play.isVisible(), 'the play control faded while paused');
    await play.click();
    await control(page, 'Pause');
    assert.ok(!(await holds(page)), 'the picture stands still after Play');
  });
});

test('a start-up failure: the tab names the project and the failure', async () => {
  const noWebGl2 = () => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  };
  await withPage({ prepare: noWebGl2, expected: [/^kestrune: /] }, async ({ page, provoked }) => {
    await page.waitForFunction(() => !__kestrunePart('fatal').hidden, { timeout: 30000 });
    const title = await page.title();
    assert.match(title, /^Kestrune: Fatal Blow: .*WebGL 2/);
    assert.ok(provoked.length > 0, 'the failure was not logged');
  });
});

// The project's own server (scripts/serve_site.py, which scripts/serve-web.sh runs): the
// build's gzip copies with their Content-Encoding where the request takes gzip, the files
// themselves where it does not, the folder's address as index.html, and nothing from outside
// the folder, however the path is spelled.
describe('the site server', () => {
  let served;
  before(async () => {
    const { spawn } = await import('node:child_process');
    const child = spawn('python3', [path.join(root, 'scripts/serve_site.py'), '--quiet',
      '--port', '0', site], { stdio: ['ignore', 'pipe', 'inherit'] });
    const origin = await new Promise((resolve, reject) => {
      child.once('exit', (code) => reject(new Error(`serve_site.py ended with ${code}`)));
      child.stdout.on('data', (chunk) => {
        const match = /at (http:\/\/[^/ ]+)\//.exec(String(chunk));
        if (match) {
          resolve(match[1]);
        }
      });
    });
    served = { origin, child };
  });
  after(() => served?.child.kill());

  // A raw request, so that the path goes out exactly as written and the body as sent.
  const get = async (pathname, headers = {}) => {
    const http = await import('node:http');
    return new Promise((resolve, reject) => {
      const request = http.request(`${served.origin}/`, { path: pathname, headers }, (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({ status: response.statusCode,
          headers: response.headers, body: Buffer.concat(chunks) }));
      });
      request.on('error', reject);
      request.end();
    });
  };

  test('gzip copies go out as gzip where taken, the files themselves otherwise', async () => {
    const { gunzipSync } = await import('node:zlib');
    for (const file of ['kestrune.js', 'kestrune.wasm', 'kestrune.html']) {
      const plain = fs.readFileSync(path.join(site, file));
      const packed = await get(`/${file}`, { 'Accept-Encoding': 'gzip, deflate, br' });
      assert.equal(packed.status, 200, file);
      assert.equal(packed.headers['content-encoding'], 'gzip', file);
      assert.ok(packed.body.length < plain.length * 0.6, `${file}: ${packed.body.length} bytes`);
      assert.deepEqual(gunzipSync(packed.body), plain, `${file}: not the file`);
      for (const refusal of [{}, { 'Accept-Encoding': 'gzip;q=0, br' }]) {
        const bare = await get(`/${file}`, refusal);
        assert.equal(bare.headers['content-encoding'], undefined, file);
        assert.deepEqual(bare.body, plain, file);
      }
    }
    const wasm = await get('/kestrune.wasm', { 'Accept-Encoding': 'gzip' });
    assert.equal(wasm.headers['content-type'], 'application/wasm');
    assert.match(wasm.headers.vary, /Accept-Encoding/);
    const index = await get('/');
    assert.equal(index.status, 200);
    assert.deepEqual(index.body, fs.readFileSync(path.join(site, 'index.html')));
  });

  test('nothing outside the folder, and no listing', async () => {
    const outside = ['/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt', '/..%2fCMakeCache.txt',
      '/..%5cCMakeCache.txt', '/.%2e/CMakeCache.txt', '//etc/passwd', '/%00', '/.hidden',
      '/kestrune.html%00.png', '/%ff', '/nothing-here'];
    for (const pathname of outside) {
      const { status, body } = await get(pathname);
      assert.equal(status, 404, `${pathname} gave ${status}: ${String(body).slice(0, 80)}`);
    }
  });
});
