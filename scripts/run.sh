#!/usr/bin/env bash
# Builds and starts the effect, with data/ as its current directory and the arguments given
# (scripts/run.sh --fullscreen, say). Installs the missing Debian packages first (as root or
# through sudo): only those the build and the program need, and those of a virtual X server
# when there is no display; the tests' are scripts/test.sh's.
#
# On a machine without a display it runs the program for a few seconds (RUN_SECONDS, default 5)
# in a virtual X server instead, saves a picture of the window under out/, and prints the
# picture's path and the caption the window had.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

has_display=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  has_display=1
fi
bash scripts/install-deps.sh run
[ "$has_display" = 1 ] || bash scripts/install-deps.sh display
# Without the test suites and benchmarks, whose libraries only the test command installs. The
# preset turns them on again for scripts/test.sh.
cmake --preset native -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
cmake --build --preset native -j "${JOBS:-$(nproc)}" --target kestrune
program=$root/build/native/host/sdl/kestrune
mkdir -p data

if [ "$has_display" = 1 ]; then
  cd data
  exec "$program" "$@"
fi

echo "No display: running the effect in a virtual X server for ${RUN_SECONDS:-5} seconds."
source scripts/virtual_display.sh
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$virtual_display_pid" ] && kill "$virtual_display_pid" 2>/dev/null
}
trap cleanup EXIT
start_virtual_display 1024x768 || { echo "could not start a virtual X server"; exit 1; }
# There is no GPU behind a virtual X server: Mesa's software renderer draws.
export LIBGL_ALWAYS_SOFTWARE=1

(cd data && exec "$program" "$@") &
program_pid=$!
source scripts/await_window.sh
if ! window=$(await_window_of "$program_pid" --onlyvisible); then
  echo "The effect did not open its window."
  exit 1
fi
sleep "${RUN_SECONDS:-5}"
mkdir -p out
picture=$root/out/kestrune-$(date +%Y%m%d-%H%M%S).png
import -window "$window" "$picture"
caption=$(xdotool getwindowname "$window")
# SDL turns the terminate signal into the same quit request as the close button.
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
echo "screenshot: $picture"
echo "caption: $caption"
echo "exit code: $status"
exit "$status"
