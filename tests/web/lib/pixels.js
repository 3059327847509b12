// Reading the page's pictures: PNG decoding, the colour classes the desktop tests look for
// (the arc's violet, the horns' dark warm metal, the floor's grey and the opaque floor's
// mauve), shares of them in a region, and the comparison with a golden frame.
import fs from 'node:fs';
import { PNG } from 'pngjs';

export function readPng(bytesOrPath) {
  const bytes = typeof bytesOrPath === 'string' ? fs.readFileSync(bytesOrPath) : bytesOrPath;
  const { width, height, data } = PNG.sync.read(bytes);
  return { width, height, data };
}

export function writePng(file, image) {
  const png = new PNG({ width: image.width, height: image.height });
  image.data.copy(png.data);
  fs.writeFileSync(file, PNG.sync.write(png));
}

// The colour classes, on 0-255 channels. The thresholds are those of the desktop tests
// (tests/e2e, tests/wine), which look for the same things in the native program's window.
export const is = {
  // The arc and its sparks: blue above green, red at least green, not near black.
  violet: (r, g, b) => b > 25 && b > 1.2 * g && r >= g,
  // The horns, sphere-mapped with the environment picture: dark metal with red above blue.
  horn: (r, g, b) => r >= 20 && r < 200 && r > b + 4 && r >= g,
  // The see-through floor: its texture's grey, channels within 5 of each other.
  grey: (r, g, b) => r > 20 && Math.abs(r - g) < 5 && Math.abs(g - b) < 5,
  // The opaque floor: (0.3, 0.25, 0.3) times its texture.
  mauve: (r, g, b) => r > 20 && Math.abs(r - b) < 8 && g < r * 0.92 && g > r * 0.7,
  black: (r, g, b) => r < 8 && g < 8 && b < 8,
};

// The share (0 to 1) of pixels in REGION {x, y, width, height} (the whole picture by default)
// for which TEST(r, g, b) holds.
export function share(image, test, region = {}) {
  const { x = 0, y = 0, width = image.width - x, height = image.height - y } = region;
  let count = 0;
  for (let row = y; row < y + height; row += 1) {
    for (let column = x; column < x + width; column += 1) {
      const i = (row * image.width + column) * 4;
      if (test(image.data[i], image.data[i + 1], image.data[i + 2])) {
        count += 1;
      }
    }
  }
  return count / (width * height);
}

// How many pixels of A and B differ by more than TOLERANCE in any channel, and the worst
// channel difference; the pictures must have the same size.
export function difference(a, b, tolerance) {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`the pictures are ${a.width} x ${a.height} and ${b.width} x ${b.height}`);
  }
  let beyond = 0;
  let worst = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let most = 0;
    for (let channel = 0; channel < 3; channel += 1) {
      most = Math.max(most, Math.abs(a.data[i + channel] - b.data[i + channel]));
    }
    worst = Math.max(worst, most);
    if (most > tolerance) {
      beyond += 1;
    }
  }
  return { beyond, pixels: a.width * a.height, share: beyond / (a.width * a.height), worst };
}

// A picture of where A and B differ by more than TOLERANCE (white), for a look after a failure.
export function differencePicture(a, b, tolerance) {
  const data = Buffer.alloc(a.data.length);
  for (let i = 0; i < a.data.length; i += 4) {
    let most = 0;
    for (let channel = 0; channel < 3; channel += 1) {
      most = Math.max(most, Math.abs(a.data[i + channel] - b.data[i + channel]));
    }
    const value = most > tolerance ? 255 : 0;
    data[i] = value;
    data[i + 1] = value;
    data[i + 2] = value;
    data[i + 3] = 255;
  }
  return { width: a.width, height: a.height, data };
}
