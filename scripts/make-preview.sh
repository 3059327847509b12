#!/usr/bin/env bash
# Makes docs/kestrune.gif, the README's animated preview: three seconds of the effect rendered
# offscreen by kestrune-capture at 640x480 (after two seconds of warm-up, so the sparks are
# flying), scaled to 320x240 and reduced to a small shared palette to keep the file small.
# Usage: scripts/make-preview.sh [OUTPUT.gif]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/kestrune.gif}
fps=25
limit=$((2 * 1024 * 1024))

bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native --target kestrune-capture

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
LIBGL_ALWAYS_SOFTWARE=1 build/native/tools/capture/kestrune-capture \
  --data data --fps "$fps" --start $((2 * fps)) --frames $((3 * fps)) --out "$frames"

mkdir -p "$(dirname "$output")"
# One palette for the whole clip (+map after -colors would re-pick per frame), no dithering:
# dither noise changes from frame to frame and defeats the frame-difference optimisation.
convert -delay $((100 / fps)) -loop 0 "$frames"/frame-*.png -resize 320x240 \
  +dither -colors 128 -layers Optimize "$output"

size=$(stat -c %s "$output")
echo "$output: $size bytes"
if [ "$size" -gt "$limit" ]; then
  echo "$output is over 2 MiB; lower the colours or the length" >&2
  exit 1
fi
