#!/usr/bin/env bash
# Frames per second of the effect against an empty loop of the same host, window and context
# (clear and swap only), one after the other in the same X server: a virtual one of its own
# unless DISPLAY is given. Both programs change their caption every twentieth frame; counting
# the changes over the same stretch of time counts their frames alike.
#
#   bench/fps_compare.sh [SECONDS]     (default 5 each, after one second of warm-up)
#
# Builds the native preset's two programs first. Prints both rates and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-5}

cmake --preset native >/dev/null
cmake --build --preset native -j "${JOBS:-$(nproc)}" --target kestrune kestrune-empty-loop >/dev/null

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

source scripts/await_window.sh
if [ -z "${DISPLAY:-}" ]; then
  source scripts/virtual_display.sh
  start_virtual_display 1024x768 || { echo "could not start a virtual X server"; exit 1; }
  pids+=("$virtual_display_pid")
fi
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
# No sound device is wanted for a frame count.
export SDL_AUDIODRIVER=dummy

# Runs PROGRAM in data/ and prints its frames per second over the measured stretch.
measure() {
  local program=$1
  (cd "$root/data" 2>/dev/null || cd "$root"; exec "$program") 2>/dev/null &
  local pid=$!
  pids+=("$pid")
  local window
  window=$(await_window_of "$pid" --onlyvisible) || { echo "no window from $program" >&2; exit 1; }
  local changes
  changes=$(mktemp)
  xprop -spy -id "$window" WM_NAME >"$changes" 2>/dev/null &
  local spy=$!
  pids+=("$spy")
  sleep 1
  local start_count start_ns end_count end_ns
  start_count=$(wc -l <"$changes")
  start_ns=$(date +%s%N)
  sleep "$seconds"
  end_count=$(wc -l <"$changes")
  end_ns=$(date +%s%N)
  kill "$spy" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$changes"
  awk -v c=$((end_count - start_count)) -v ns=$((end_ns - start_ns)) \
    'BEGIN { printf "%.1f\n", c * 20 / (ns / 1e9) }'
}

effect=$(measure "$root/build/native/host/sdl/kestrune")
empty=$(measure "$root/build/native/bench/kestrune-empty-loop")
echo "kestrune:            $effect frames per second"
echo "kestrune-empty-loop: $empty frames per second"
awk -v a="$effect" -v b="$empty" 'BEGIN { printf "ratio (effect / empty loop): %.3f\n", a / b }'
