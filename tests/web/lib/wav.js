// The few facts of a PCM WAV file the sound checks compare the page's AudioBuffer with: its
// sample rate, channel count and number of sample frames. Reads the RIFF chunks; no decoding.
import fs from 'node:fs';

export function wavFacts(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.toString('ascii', 0, 4) !== 'RIFF' || bytes.toString('ascii', 8, 12) !== 'WAVE') {
    throw new Error(`${file} is not a RIFF WAVE file`);
  }
  let format = null;
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString('ascii', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      format = {
        channels: bytes.readUInt16LE(at + 10),
        sampleRate: bytes.readUInt32LE(at + 12),
        blockAlign: bytes.readUInt16LE(at + 20),
      };
    } else if (id === 'data' && format) {
      return { ...format, frames: Math.floor(size / format.blockAlign) };
    }
    at += 8 + size + (size % 2);
  }
  throw new Error(`${file} has no fmt and data chunks`);
}
