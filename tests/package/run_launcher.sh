#!/usr/bin/env bash
# The unpacked launcher under the X server in DISPLAY: it starts the effect in its data folder,
# the window appears with its caption, keeps running, and ends with code 0 when asked to close.
# Usage: run_launcher.sh SCRATCH X11-PROBE HAS-EFFECT
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../../scripts/await_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/await_window.sh"
scratch=$1
x11_probe=$2
has_effect=$3
root=$scratch/root
if [ "$has_effect" != 1 ]; then
  echo "SKIP: this build has no kestrune program to launch"
  exit 77
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no DISPLAY (scripts/test.sh starts an Xvfb and exports it)"
  exit 77
fi

# Started from elsewhere, through a relative path, as a user might.
cd "$scratch" || exit 1
SDL_AUDIODRIVER=dummy ./root/usr/bin/kestrune >launcher.log 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null; }
trap cleanup EXIT

if ! window=$(await_window_of "$pid" --name '^Kestrune'); then
  echo "FAIL: no Kestrune window appeared"; cat launcher.log; exit 1
fi
echo "window $window: $(xdotool getwindowname "$window")"

# The launcher replaced itself with the program, which runs in the data folder.
cwd=$(readlink "/proc/$pid/cwd")
if [ "$cwd" != "$root/usr/share/kestrune" ]; then
  echo "FAIL: the program runs in $cwd, not in the data folder"; exit 1
fi

sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the effect ended by itself"; cat launcher.log; exit 1
fi

"$x11_probe" close "$window" || { echo "FAIL: could not send the close request"; exit 1; }
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: still running 10 s after the close request"; exit 1
fi
wait "$pid"
code=$?
trap - EXIT
if [ "$code" -ne 0 ]; then
  echo "FAIL: exit code $code after the close request"; cat launcher.log; exit 1
fi
echo "closed cleanly with code 0"
