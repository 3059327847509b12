#!/usr/bin/env bash
# The core over the GL 1.1 layer over OpenGL ES 3 against the core over desktop GL 1.1, on the
# same frames: the gles build's capture tool beside the native build's, both on Mesa (llvmpipe
# with LIBGL_ALWAYS_SOFTWARE=1, the default here), taking turns. Each run renders FRAMES frames
# of 1/60 s at SIZE and reads each back; the time compared is the tool's own "rendering" time
# per frame (renderFrame and the read-back, not the PNG writing), the best of RUNS runs each.
#
#   bench/layer_vs_gl.sh [FRAMES [SIZE [RUNS]]]      (default 300 640x480 3)
#
# Builds both presets' tools first. Prints both times and the ratio (above 1: the layer is
# faster).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
frames=${1:-300}
size=${2:-640x480}
runs=${3:-3}
jobs=${JOBS:-$(nproc)}

for preset in native gles; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target kestrune-capture >/dev/null
done
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Prints the rendering milliseconds per frame of one run of the given build's tool.
measure() {
  local build=$1
  "$root/build/$build/tools/capture/kestrune-capture" --data "$root/data" --frames "$frames" \
    --size "$size" --out "$scratch/$build" 2>/dev/null |
    sed -nE 's/.*, ([0-9.]+) of it rendering$/\1/p'
}

best_desktop=""
best_layer=""
for ((run = 1; run <= runs; run++)); do
  desktop=$(measure native)
  layer=$(measure gles)
  echo "run $run: desktop GL $desktop ms, layer $layer ms per frame"
  best_desktop=$(awk -v a="$desktop" -v b="${best_desktop:-$desktop}" 'BEGIN { print (a < b ? a : b) }')
  best_layer=$(awk -v a="$layer" -v b="${best_layer:-$layer}" 'BEGIN { print (a < b ? a : b) }')
done

echo "$frames frames at $size, best of $runs:"
echo "  desktop GL 1.1:             $best_desktop ms per frame"
echo "  GL 1.1 layer over GLES 3:   $best_layer ms per frame"
awk -v d="$best_desktop" -v l="$best_layer" \
  'BEGIN { printf "  ratio (desktop / layer):    %.2fx\n", d / l }'
