#!/usr/bin/env bash
# Makes docs/kestrune.gif, the README's animated preview: three seconds of the effect at 20
# frames a second and 320x240, after two seconds of warm-up so the sparks are flying, written
# by kestrune-capture itself (64 colours chosen for the clip, ordered dithering), and checked to
# stay under 2 MiB.
# Usage: scripts/make-preview.sh [OUTPUT.gif]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/kestrune.gif}
fps=20
limit=$((2 * 1024 * 1024))

# The capture tool is part of the full build, whose FFmpeg libraries come with the test list.
bash scripts/install-deps.sh test
cmake --preset native >/dev/null
cmake --build --preset native -j "${JOBS:-$(nproc)}" --target kestrune-capture

mkdir -p "$(dirname "$output")"
LIBGL_ALWAYS_SOFTWARE=1 build/native/tools/capture/kestrune-capture \
  --data data --fps "$fps" --start $((2 * fps)) --frames $((3 * fps)) --size 320x240 \
  --video "$output"

size=$(stat -c %s "$output")
echo "$output: $size bytes"
if [ "$size" -gt "$limit" ]; then
  echo "$output is over 2 MiB; shorten the clip" >&2
  exit 1
fi
