// The packed npm package's <kestrune-effect> on other people's pages, in a real headless
// chromium: a fresh project that installs the tarball and builds with Vite, and a plain module
// script tag from a sub-path of a site; then the element's behaviour on such a page (its size,
// portrait, paused, the opaque floor, out of view and hidden, independence, the events, removal
// and the heap over many elements).
//
//   node --test element.test.js      (tests/web/run.sh installs the packages and runs this)
//
// KESTRUNE_WEB_PACKAGE is the packed tarball (default: the one kestrune-*.tgz in build/web, made
// by the web build's npm-package target); KESTRUNE_WEB_WORK the scratch folder (default
// build/web-tests), where the Vite project is installed and pictures of failed cases are kept.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startChromium } from './lib/browser.js';
import { difference, is, readPng, share, writePng } from './lib/pixels.js';
import { installProbe } from './lib/probe.js';
import { serveFolder } from './lib/server.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const work = path.resolve(process.env.KESTRUNE_WEB_WORK ?? path.join(root, 'build/web-tests'));

function findPackage() {
  if (process.env.KESTRUNE_WEB_PACKAGE) {
    return path.resolve(process.env.KESTRUNE_WEB_PACKAGE);
  }
  const folder = path.join(root, 'build/web');
  const found = fs.existsSync(folder) ?
    fs.readdirSync(folder).filter((name) => /^kestrune-.*\.tgz$/.test(name)) : [];
  assert.equal(found.length, 1, `not one kestrune-*.tgz in ${folder}: build the web preset first`);
  return path.join(folder, found[0]);
}

const tarball = findPackage();
// The scratch site: the package unpacked under a sub-path, and a blank page that loads it.
const siteDir = path.join(work, 'element-site');
const subPath = 'assets/vendor/kestrune';
const viteDir = path.join(work, 'vite-project');

let chromium;
let site;

function run(command, args, cwd) {
  execFileSync(command, args, { cwd, stdio: ['ignore', 'pipe', 'pipe'], encoding: 'utf8' });
}

before(async () => {
  fs.rmSync(siteDir, { recursive: true, force: true });
  fs.mkdirSync(path.join(siteDir, subPath), { recursive: true });
  run('tar', ['-xzf', tarball, '-C', path.join(siteDir, subPath), '--strip-components=1'], root);
  fs.writeFileSync(path.join(siteDir, 'blank.html'), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>A page</title><link rel="icon" href="data:,">
<style>body { margin: 0; background: #222; } kestrune-effect { margin: 0 0 8px; }</style>
</head><body>
<script type="module" src="${subPath}/kestrune-effect.js"></script>
</body></html>
`);
  site = await serveFolder(siteDir);
  chromium = await startChromium({ width: 800, height: 600 });
});

after(async () => {
  await chromium?.close();
  await site?.close();
});

// A fresh page in a fresh browser context, the probe in place, every error recorded. EXPECTED
// lists the patterns of console messages a case provokes itself.
async function openPage(url, { device = { width: 800, height: 600, deviceScaleFactor: 1 },
  expected = [], prepare = null, block = null } = {}) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(device);
  const trouble = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || (message.type() === 'warning' &&
        /WebGL|GL_|context/i.test(message.text()))) {
      if (!expected.some((pattern) => pattern.test(message.text()))) {
        trouble.push(`console ${message.type()}: ${message.text()}`);
      }
    }
  });
  page.on('pageerror', (error) => trouble.push(`page error: ${error.message}`));
  if (block) {
    await page.setRequestInterception(true);
    page.on('request', (request) => (block.test(request.url()) ?
      request.respond({ status: 404, contentType: 'text/plain', body: 'not found' }) :
      request.continue()));
  }
  await page.evaluateOnNewDocument(installProbe);
  if (prepare) {
    await page.evaluateOnNewDocument(prepare);
  }
  await page.goto(url, { waitUntil: 'load' });
  return { page, trouble, close: () => context.close() };
}

async function withPage(url, options, body) {
  const session = await openPage(url, options);
  try {
    await body(session);
    assert.deepEqual(session.trouble, [], 'the page had errors');
  } finally {
    await session.close();
  }
}

const blank = () => `${site.origin}/blank.html`;

// Adds an element with ATTRIBUTES and the inline STYLE; resolves with its index among the
// page's elements once it is ready (or rejects with its error's message).
function add(page, attributes, style) {
  return page.evaluate((attributes, style) => new Promise((ready, failed) => {
    customElements.whenDefined('kestrune-effect').then(() => {
      const element = document.createElement('kestrune-effect');
      for (const [name, value] of Object.entries(attributes)) {
        element.setAttribute(name, value);
      }
      element.setAttribute('style', style);
      element.addEventListener('ready', () =>
        ready([...document.querySelectorAll('kestrune-effect')].indexOf(element)));
      element.addEventListener('error', (event) => failed(new Error(event.detail.message)));
      document.body.appendChild(element);
    });
  }), attributes, style);
}

// Facts of element I: its canvas's buffer and CSS sizes, its viewport and its draw count.
const facts = (page, i) => page.evaluate((i) => {
  const element = document.querySelectorAll('kestrune-effect')[i];
  const canvas = element.shadowRoot.querySelector('canvas');
  return {
    buffer: `${canvas.width}x${canvas.height}`,
    css: `${canvas.clientWidth}x${canvas.clientHeight}`,
    viewport: canvas.kestruneViewport ?
      `${canvas.kestruneViewport.width}x${canvas.kestruneViewport.height}` : null,
    draws: canvas.kestruneDraws ?? 0,
    lost: canvas.getContext('webgl2')?.isContextLost() ?? null,
  };
}, i);

// Waits for COUNT animation frames of the page.
const frames = (page, count = 10) => page.evaluate((n) => new Promise((done) => {
  const step = () => (--n <= 0 ? done() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), count);

// The draws of the page's elements over a stretch of COUNT animation frames: what each drew.
async function drawsOver(page, count = 15) {
  const total = () => page.evaluate(() => [...document.querySelectorAll('kestrune-effect')]
    .map((element) => element.shadowRoot.querySelector('canvas')?.kestruneDraws ?? 0));
  const first = await total();
  await frames(page, count);
  const last = await total();
  return last.map((value, i) => value - first[i]);
}

async function picture(page, i) {
  const handles = await page.$$('kestrune-effect');
  const canvas = await handles[i].evaluateHandle((element) =>
    element.shadowRoot.querySelector('canvas'));
  return readPng(Buffer.from(await canvas.asElement().screenshot({ type: 'png' })));
}

function keep(name, image) {
  fs.mkdirSync(work, { recursive: true });
  writePng(path.join(work, `element-${name}.png`), image);
}

// The lit share of a picture: the arc, the horns and the floor are far from the black sky.
const lit = (image) => share(image, (r, g, b) => r + g + b > 60);

// Two elements of different sizes at a pixel ratio of 2: each drawn at its size in device
// pixels, each ready, each showing the scene, and the second one's floor opaque.
async function checkTwoElements(page, t) {
  await page.waitForFunction(() => window.effectEvents?.length === 2, { timeout: 60000 });
  assert.deepEqual(await page.evaluate(() => window.effectEvents.slice().sort()),
    ['tall ready', 'wide ready']);
  const wide = await facts(page, 0);
  const tall = await facts(page, 1);
  t.diagnostic(`wide ${JSON.stringify(wide)}, tall ${JSON.stringify(tall)}`);
  assert.equal(wide.buffer, '640x360');
  assert.equal(wide.viewport, '640x360');
  assert.equal(tall.buffer, '300x400');
  assert.equal(tall.viewport, '300x400');
  const shown = await picture(page, 1);
  assert.equal(`${shown.width}x${shown.height}`, '300x400');
  const lower = { x: 0, y: 200, width: 300, height: 200 };
  assert.ok(share(shown, is.mauve, lower) > 3 * share(shown, is.grey, lower),
    'the tall element\'s floor="opaque" floor is not opaque');
  // Each its own instance: the first one's floor stays see-through.
  const other = await picture(page, 0);
  const otherLower = { x: 0, y: 180, width: 640, height: 180 };
  assert.ok(lit(other) > 0.2, 'the wide element shows no scene');
  assert.ok(share(other, is.grey, otherLower) > 3 * share(other, is.mauve, otherLower),
    'the wide element\'s floor is opaque too');
}

const twoAtDpr2 = { width: 800, height: 600, deviceScaleFactor: 2 };

test('a fresh Vite project installs the packed tarball, builds, and shows two elements at DPR 2',
  async (t) => {
    fs.rmSync(viteDir, { recursive: true, force: true });
    fs.mkdirSync(viteDir, { recursive: true });
    for (const name of ['package.json', 'package-lock.json', 'index.html', 'main.js',
      'vite.config.js']) {
      fs.copyFileSync(path.join(here, 'vite-project', name), path.join(viteDir, name));
    }
    // Vite from the lock file, then the package as a site installs it, without saving it.
    run('npm', ['ci', '--ignore-scripts', '--no-audit', '--no-fund', '--loglevel=error'], viteDir);
    run('npm', ['install', '--no-save', '--ignore-scripts', '--no-audit', '--no-fund',
      '--loglevel=error', tarball], viteDir);
    run('npx', ['--no-install', 'vite', 'build'], viteDir);
    const built = fs.readdirSync(path.join(viteDir, 'dist/assets'));
    t.diagnostic(`built: ${built.join(', ')}`);
    // (Vite inlines files under 4 KB, lens.jpg among them, into the script as data: addresses.)
    for (const kind of [/\.wasm$/, /^metal2.*\.jpg$/, /^envmap.*\.jpg$/, /^zintloop.*\.wav$/]) {
      assert.ok(built.some((name) => kind.test(name)), `the build did not copy ${kind}`);
    }
    const served = await serveFolder(path.join(viteDir, 'dist'));
    try {
      await withPage(`${served.origin}/index.html`, { device: twoAtDpr2 },
        async ({ page }) => checkTwoElements(page, t));
    } finally {
      await served.close();
    }
  });

test('a plain module script from a sub-path shows two elements at DPR 2', async (t) => {
  const page = path.join(siteDir, 'two.html');
  fs.writeFileSync(page, fs.readFileSync(path.join(here, 'vite-project/index.html'), 'utf8')
    .replace('./main.js', `${subPath}/../plain-main.js`));
  fs.writeFileSync(path.join(siteDir, 'assets/vendor/plain-main.js'),
    fs.readFileSync(path.join(here, 'vite-project/main.js'), 'utf8')
      .replace("import 'kestrune';", "import './kestrune/kestrune-effect.js';"));
  await withPage(`${site.origin}/two.html`, { device: twoAtDpr2 },
    async ({ page }) => checkTwoElements(page, t));
});

describe('on a page', () => {
  test('a resize: the drawing buffer and the viewport follow the element', async () => {
    await withPage(blank(), {}, async ({ page }) => {
      await add(page, {}, 'width: 320px; height: 240px');
      assert.equal((await facts(page, 0)).buffer, '320x240');
      await page.evaluate(() => {
        document.querySelector('kestrune-effect').style.width = '500px';
      });
      await page.waitForFunction(() => document.querySelector('kestrune-effect')
        .shadowRoot.querySelector('canvas').width === 500, { timeout: 10000 });
      await frames(page, 3);
      const after = await facts(page, 0);
      assert.equal(after.buffer, '500x240');
      assert.equal(after.viewport, '500x240');
    });
  });

  test('portrait keeps the whole scene: its central band is the 4:3 picture', async (t) => {
    await withPage(blank(), {}, async ({ page }) => {
      // Both still from their start, at the same moment of the effect.
      await add(page, { paused: '' }, 'width: 300px; height: 225px');
      await add(page, { paused: '' }, 'width: 300px; height: 480px');
      const wide = await picture(page, 0);
      const tall = await picture(page, 1);
      const band = { data: Buffer.alloc(300 * 225 * 4), width: 300, height: 225 };
      const top = Math.round((480 - 225) / 2);
      tall.data.copy(band.data, 0, top * 300 * 4, (top + 225) * 300 * 4);
      // The arc flickers at random, so its pixels (and 2 around them) are left out of both.
      const arc = new Uint8Array(300 * 225);
      for (const image of [band, wide]) {
        for (let i = 0; i < arc.length; ++i) {
          if (is.violet(image.data[4 * i], image.data[4 * i + 1], image.data[4 * i + 2])) {
            for (let dy = -2; dy <= 2; ++dy) {
              for (let dx = -2; dx <= 2; ++dx) {
                const j = i + dy * 300 + dx;
                if (j >= 0 && j < arc.length) {
                  arc[j] = 1;
                }
              }
            }
          }
        }
      }
      for (const image of [band, wide]) {
        arc.forEach((masked, i) => masked && image.data.fill(0, 4 * i, 4 * i + 3));
      }
      const diff = difference(band, wide, 16);
      t.diagnostic(`${(diff.share * 100).toFixed(2)} % of the band's pixels beyond 16 ` +
        `(the arc's ${(arc.reduce((a, b) => a + b, 0) / arc.length * 100).toFixed(1)} % left out)`);
      if (diff.share > 0.03 || process.env.KEEP) {
        keep('portrait', tall);
        keep('portrait-band', band);
        keep('four-three', wide);
      }
      assert.ok(diff.share <= 0.03, `${diff.beyond} of ${diff.pixels} pixels differ`);
      // Above and below the band: sky and floor, not the 4:3 picture stretched.
      assert.ok(lit(band) > 0.2);
    });
  });

  test('paused, with its floor="opaque" still, draws nothing while the other runs on; then again',
    async () => {
      await withPage(blank(), {}, async ({ page }) => {
        await add(page, { paused: '', floor: 'opaque' }, 'width: 200px; height: 150px');
        await add(page, {}, 'width: 200px; height: 150px');
        await frames(page, 3);
        // Its still picture has the floor it asks for.
        const still = await picture(page, 0);
        const lower = { x: 0, y: 75, width: 200, height: 75 };
        assert.ok(share(still, is.mauve, lower) > 3 * share(still, is.grey, lower),
          'the paused element\'s floor is not opaque');
        let [held, running] = await drawsOver(page);
        assert.equal(held, 0, 'the paused element drew');
        assert.ok(running > 0, 'the other element stopped too');
        await page.evaluate(() => document.querySelector('kestrune-effect')
          .removeAttribute('paused'));
        [held, running] = await drawsOver(page);
        assert.ok(held > 0, 'the element drew nothing once unpaused');
        assert.ok(running > 0);
      });
    });

  test('floor="opaque" set and removed switches the floor', async () => {
    await withPage(blank(), {}, async ({ page }) => {
      await add(page, {}, 'width: 320px; height: 240px');
      const lower = { x: 0, y: 120, width: 320, height: 120 };
      const floor = async () => {
        await frames(page, 3);
        const image = await picture(page, 0);
        return share(image, is.mauve, lower) > 3 * share(image, is.grey, lower);
      };
      assert.equal(await floor(), false);
      await page.evaluate(() => document.querySelector('kestrune-effect')
        .setAttribute('floor', 'opaque'));
      assert.equal(await floor(), true);
      await page.evaluate(() => document.querySelector('kestrune-effect')
        .removeAttribute('floor'));
      assert.equal(await floor(), false);
    });
  });

  test('out of view and in a hidden tab nothing is drawn', async () => {
    await withPage(blank(), {}, async ({ page }) => {
      await add(page, {}, 'width: 200px; height: 150px');
      await add(page, {}, 'width: 200px; height: 150px; margin-top: 3000px');
      await frames(page, 3); // the place on the screen is reported after a frame or two
      let [shown, below] = await drawsOver(page);
      assert.ok(shown > 0);
      assert.equal(below, 0, 'the element below the fold drew');
      await page.evaluate(() => document.querySelectorAll('kestrune-effect')[1].scrollIntoView());
      await frames(page, 5);
      [shown, below] = await drawsOver(page);
      assert.equal(shown, 0, 'the element scrolled away drew');
      assert.ok(below > 0, 'the element scrolled into view drew nothing');
      await page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { configurable: true,
          get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      [shown, below] = await drawsOver(page);
      assert.deepEqual([shown, below], [0, 0], 'an element drew in a hidden tab');
    });
  });

  test('sound only with the attribute, from the first gesture on', async () => {
    await withPage(blank(), {}, async ({ page }) => {
      await add(page, {}, 'width: 200px; height: 150px');
      await page.mouse.click(100, 75);
      await frames(page, 5);
      const record = () => page.evaluate(() => window.__kestruneProbe.snapshot());
      assert.equal((await record()).contexts.length, 0, 'audio without "sound"');
      await page.evaluate(() => document.querySelector('kestrune-effect')
        .setAttribute('sound', ''));
      await page.mouse.click(100, 75);
      await page.waitForFunction(() => window.__kestruneProbe.sources
        .some((source) => source.starts.length > 0 && source.toDestination), { timeout: 10000 });
      assert.equal((await record()).contexts.length, 1);
    });
  });

  test('ready, and error without WebGL 2, shown in the element', async () => {
    const noWebGl2 = () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
      };
    };
    await withPage(blank(), { prepare: noWebGl2, expected: [/^kestrune: /] }, async ({ page }) => {
      await assert.rejects(add(page, {}, 'width: 200px; height: 150px'), /WebGL 2/);
      const shown = await page.evaluate(() => document.querySelector('kestrune-effect')
        .shadowRoot.getElementById('fatal').textContent);
      assert.match(shown, /WebGL 2/);
    });
  });

  test('error when the program cannot be had', async () => {
    await withPage(blank(), { block: /kestrune\.wasm$/, expected: [/404|kestrune|wasm|abort/i] },
      async ({ page }) => {
        await assert.rejects(add(page, {}, 'width: 200px; height: 150px'), /program/);
      });
  });

  test('removed, an element stops and gives its context back', async () => {
    await withPage(blank(), {}, async ({ page }) => {
      await add(page, {}, 'width: 200px; height: 150px');
      const canvas = await page.evaluateHandle(() => document.querySelector('kestrune-effect')
        .shadowRoot.querySelector('canvas'));
      await page.evaluate(() => document.querySelector('kestrune-effect').remove());
      const before = await canvas.evaluate((c) => c.kestruneDraws);
      await frames(page, 10);
      assert.equal(await canvas.evaluate((c) => c.kestruneDraws), before, 'drawn after removal');
      assert.equal(await canvas.evaluate((c) => c.getContext('webgl2').isContextLost()), true,
        'the context was not given back');
    });
  });

  test('the heap stays flat over many elements added and removed', async (t) => {
    await withPage(blank(), {}, async ({ page }) => {
      const session = await page.createCDPSession();
      const heap = async () => {
        await session.send('HeapProfiler.collectGarbage');
        const usage = await session.send('Runtime.getHeapUsage');
        return usage.usedSize + (usage.backingStorageSize ?? 0);
      };
      const rounds = async (count) => {
        for (let i = 0; i < count; ++i) {
          await add(page, { sound: '', controls: '' }, 'width: 160px; height: 120px');
          await page.evaluate(() => document.querySelector('kestrune-effect').remove());
        }
        await frames(page, 5);
      };
      await rounds(4);
      const first = await heap();
      await rounds(20);
      const last = await heap();
      const growth = (last - first) / (1024 * 1024);
      t.diagnostic(`heap after 4 elements ${(first / 1048576).toFixed(1)} MB, after 24 ` +
        `${(last / 1048576).toFixed(1)} MB`);
      // Instances kept alive hold their pictures: 20 of them grow it by about 11 MB.
      assert.ok(growth < 4, `the heap grew by ${growth.toFixed(1)} MB over 20 elements`);
    });
  });
});
