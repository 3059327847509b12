// Starts the system's chromium for the page's tests and its benchmark: headless, WebGL 2 on
// SwiftShader (no GPU on the machines that run this), a fresh profile removed at the end, and
// none of the browser's own network traffic. It never downloads a browser: the executable is
// KESTRUNE_CHROMIUM, or chromium found on PATH.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export function findChromium() {
  const given = process.env.KESTRUNE_CHROMIUM;
  if (given) {
    return given;
  }
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh test installs it; ' +
    'KESTRUNE_CHROMIUM names another)');
}

// Resolves to { browser, close() }. WIDTH x HEIGHT is the window and the default viewport.
export async function startChromium({ width = 640, height = 480 } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-chromium-'));
  const args = [
    '--headless=new',
    // ANGLE over SwiftShader's Vulkan: WebGL 2 without a GPU. SwiftShader is refused for
    // WebGL unless allowed; it is the only renderer here, and the pages are our own.
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--disable-extensions',
    // Screenshots in plain sRGB, whatever the machine's colour profile.
    '--force-color-profile=srgb',
    `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`,
  ];
  // Chromium's sandbox refuses to start as root; the project's users are not root, and for
  // them it stays on.
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: findChromium(),
      headless: true,
      args,
      // The flags above are the whole set: puppeteer's own defaults add another profile.
      ignoreDefaultArgs: true,
      defaultViewport: { width, height, deviceScaleFactor: 1 },
      protocolTimeout: 120000,
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
