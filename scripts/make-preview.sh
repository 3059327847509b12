#!/usr/bin/env bash
# Makes docs/kestrune.gif, the README's animated preview: three seconds of the effect at 20
# frames a second, rendered offscreen by kestrune-capture at 640x480 (after two seconds of
# warm-up, so the sparks are flying), scaled to 320x240 and reduced to a small palette, so the
# file stays under 2 MiB.
# Usage: scripts/make-preview.sh [OUTPUT.gif]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/kestrune.gif}
fps=20
limit=$((2 * 1024 * 1024))

# The native preset builds the tests too, and ImageMagick comes with them.
bash scripts/install-deps.sh test
cmake --preset native >/dev/null
cmake --build --preset native --target kestrune-capture

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
LIBGL_ALWAYS_SOFTWARE=1 build/native/tools/capture/kestrune-capture \
  --data data --fps "$fps" --start $((2 * fps)) --frames $((3 * fps)) --out "$frames"

mkdir -p "$(dirname "$output")"
# 96 colours and no dithering: dither noise changes from frame to frame and defeats the
# frame-difference optimisation, and the turning floor already changes most pixels.
convert -delay $((100 / fps)) -loop 0 "$frames"/frame-*.png -resize 320x240 \
  +dither -colors 96 -layers Optimize "$output"

size=$(stat -c %s "$output")
echo "$output: $size bytes"
if [ "$size" -gt "$limit" ]; then
  echo "$output is over 2 MiB; lower the colours or the length" >&2
  exit 1
fi
