#!/usr/bin/env bash
# The capture tool's two outputs timed against each other: five seconds at 1280x720 written as
# one .mp4 (H.264 through FFmpeg's libraries, on the tool's encoding thread) and as PNG frames
# (the tool's few PNG threads), the same frames both ways, from two seconds in.
#
#   bench/capture_video.sh [RUNS] [FPS]    (default 3 runs of each, alternating, at 30 fps)
#
# Per run: the wall time of the whole command (start-up, the scene's set-up, every frame and the
# closing of the file), the tool's own figures per frame (all of it, and the rendering part) and
# the size written. Then the medians and the ratio of the median wall times, .mp4 / PNG.
#
# Builds the native preset's kestrune-capture first; JOBS (default 6) caps the build's jobs.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-3}
fps=${2:-30}

cmake --preset native >/dev/null
cmake --build --preset native -j "${JOBS:-6}" --target kestrune-capture >/dev/null
tool=$root/build/native/tools/capture/kestrune-capture

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1
common=(--data "$root/data" --fps "$fps" --start $((2 * fps)) --seconds 5 --size 1280x720)

# One capture: prints "seconds bytes ms-per-frame ms-rendering".
measure() {
  local kind=$1 target=$2
  rm -rf "$target"
  local began ended line
  began=$(date +%s.%N)
  if [ "$kind" = mp4 ]; then
    line=$("$tool" "${common[@]}" --video "$target" 2>/dev/null)
  else
    line=$("$tool" "${common[@]}" --out "$target" 2>/dev/null)
  fi
  ended=$(date +%s.%N)
  local bytes
  bytes=$(du -sb "$target" | cut -f1)
  # "...: 12.3 ms per frame, 4.5 of it rendering"
  local per render
  per=$(sed -n 's/.*: \([0-9.]*\) ms per frame, \([0-9.]*\) of it rendering/\1/p' <<<"$line")
  render=$(sed -n 's/.*: \([0-9.]*\) ms per frame, \([0-9.]*\) of it rendering/\2/p' <<<"$line")
  echo "$(awk -v a="$began" -v b="$ended" 'BEGIN { printf "%.2f", b - a }') $bytes $per $render"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "$(nproc) cores, $(awk '{ print "load " $1 }' /proc/loadavg); $((5 * fps)) frames of 1280x720 at $fps fps"
printf '%-4s %-5s %9s %12s %12s %14s\n' run kind seconds bytes "ms/frame" "ms rendering"
: >"$work/png.txt"
: >"$work/mp4.txt"
for run in $(seq "$runs"); do
  for kind in png mp4; do
    target=$work/clip
    [ "$kind" = mp4 ] && target=$work/clip.mp4
    read -r seconds bytes per render < <(measure "$kind" "$target")
    printf '%-4s %-5s %9s %12s %12s %14s\n' "$run" "$kind" "$seconds" "$bytes" "$per" "$render"
    echo "$seconds $bytes" >>"$work/$kind.txt"
  done
done
png=$(cut -d' ' -f1 "$work/png.txt" | median)
mp4=$(cut -d' ' -f1 "$work/mp4.txt" | median)
png_bytes=$(cut -d' ' -f2 "$work/png.txt" | median)
mp4_bytes=$(cut -d' ' -f2 "$work/mp4.txt" | median)
echo
echo "medians: PNG frames $png s ($png_bytes bytes), .mp4 $mp4 s ($mp4_bytes bytes)"
awk -v a="$mp4" -v b="$png" 'BEGIN { printf "wall time, .mp4 / PNG: %.2f\n", a / b }'
