// The page's first frame over a slow network: the time from the navigation to the page's first
// drawn frame, and the bytes that came over the wire before it, with the browser throttled to
// Puppeteer's "Fast 3G" preset (about 180 KB/s down, 562.5 ms added to each request). Each site
// folder given is served by the project's own server (scripts/serve_site.py, with its
// precompressed copies) and opened RUNS times, each time in a fresh browser context (an empty
// cache, no service worker); the median run is printed, one line per folder, so that an older
// build and a newer one can be set side by side.
//
//   node bench/web_first_frame.mjs [--runs N] [--network PRESET] SITE [SITE...]
//
// PRESET is another of Puppeteer's presets ("Slow 3G", "Fast 4G"); "Fast 3G" is the default.
//
// The first frame is the first WebGL clear the page issues (the core clears once a frame,
// first thing). The bytes are what chromium's network stack reports as received (headers and
// the encoded bodies) for every request finished before that moment, plus what had arrived of
// those still going.
import { spawn } from 'node:child_process';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const lib = path.join(here, '../tests/web/lib');
const { startChromium } = await import(path.join(lib, 'browser.js'));
const { PredefinedNetworkConditions } = await import(
  path.join(here, '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));

const args = process.argv.slice(2);
let runs = 3;
let preset = 'Fast 3G';
const sites = [];
for (let i = 0; i < args.length; i += 1) {
  if (args[i] === '--runs') {
    runs = Number(args[++i]);
  } else if (args[i] === '--network') {
    preset = args[++i];
  } else {
    sites.push(path.resolve(args[i]));
  }
}
if (sites.length === 0) {
  sites.push(path.join(here, '../build/web/site'));
}
if (!(runs >= 1)) {
  throw new Error('--runs takes a whole number of at least 1');
}
if (!PredefinedNetworkConditions[preset]) {
  throw new Error(`--network takes one of ${Object.keys(PredefinedNetworkConditions).join(', ')}`);
}

// Starts scripts/serve_site.py on a free port; resolves to { origin, close() }.
function serve(folder) {
  const child = spawn('python3', [path.join(here, '../scripts/serve_site.py'), '--quiet',
    '--port', '0', folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    child.once('exit', (code) => reject(new Error(`serve_site.py ended with ${code}`)));
    lines.on('line', (line) => {
      const match = /at (http:\/\/[^/ ]+)\//.exec(line);
      if (match) {
        resolve({ origin: match[1], close: () => child.kill() });
      }
    });
  });
}

async function firstFrame(browser, origin) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      const clear = WebGL2RenderingContext.prototype.clear;
      WebGL2RenderingContext.prototype.clear = function (mask) {
        if (window.__firstClear === undefined) {
          window.__firstClear = performance.now();
        }
        return clear.call(this, mask);
      };
    });
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    const requests = new Map();
    let navigationStart = null;
    session.on('Network.requestWillBeSent', (event) => {
      if (navigationStart === null) {
        navigationStart = event.timestamp; // the document's request opens the navigation
      }
      requests.set(event.requestId, { url: event.request.url, chunks: [], finished: null });
    });
    session.on('Network.dataReceived', (event) => {
      requests.get(event.requestId)?.chunks.push([event.timestamp, event.encodedDataLength]);
    });
    session.on('Network.loadingFinished', (event) => {
      const request = requests.get(event.requestId);
      if (request) {
        request.finished = [event.timestamp, event.encodedDataLength];
      }
    });
    await page.emulateNetworkConditions(PredefinedNetworkConditions[preset]);
    await page.goto(`${origin}/kestrune.html`, { waitUntil: 'domcontentloaded', timeout: 60000 });
    await page.waitForFunction(() => window.__firstClear !== undefined, { timeout: 60000 });
    // performance.now() counts from the navigation's start, as the first request's time does.
    const ms = await page.evaluate(() => window.__firstClear);
    const at = navigationStart + ms / 1000;
    let bytes = 0;
    const before = [];
    for (const request of requests.values()) {
      if (request.finished && request.finished[0] <= at) {
        bytes += request.finished[1];
        before.push(path.posix.basename(new URL(request.url).pathname));
      } else {
        bytes += request.chunks.filter(([time]) => time <= at)
          .reduce((sum, [, length]) => sum + length, 0);
      }
    }
    return { ms, bytes, before };
  } finally {
    await context.close();
  }
}

const chromium = await startChromium({ width: 390, height: 844 });
try {
  for (const site of sites) {
    const server = await serve(site);
    try {
      const results = [];
      for (let run = 0; run < runs; run += 1) {
        results.push(await firstFrame(chromium.browser, server.origin));
      }
      results.sort((a, b) => a.ms - b.ms);
      const median = results[Math.floor(results.length / 2)];
      console.log(`${site}: ${preset}: first frame at ${(median.ms / 1000).toFixed(2)} s, ` +
        `${(median.bytes / 1024).toFixed(1)} KB over the wire before it (median of ${runs}; ` +
        `${results.map((r) => (r.ms / 1000).toFixed(2)).join(', ')} s); finished before it: ` +
        `${median.before.join(', ')}`);
    } finally {
      server.close();
    }
  }
} finally {
  await chromium.close();
}
