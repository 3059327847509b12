#!/usr/bin/env bash
# Page faults, brk calls and frames per second of the effect over repeated launches, with glibc's
# heap at its self-adjusting defaults ("before": kestrune-heap-untuned, the program's own
# objects without its heap settings) and with the settings main applies ("after": kestrune).
# The two programs alternate, launch after launch, in one X server: a virtual one of its own
# unless DISPLAY is given, with software Mesa and SDL's dummy sound.
#
#   bench/heap_launches.sh [LAUNCHES] [SECONDS]   (default 10 launches of each, 4 s measured
#                                                  after 1 s of warm-up)
#
# Per launch: minor page faults per second (the process's minflt in /proc/PID/stat, all its
# threads), brk calls per second (perf's count of the brk system call for the process, left
# out when perf cannot count it here) and frames per second (the program changes its caption
# every twentieth frame; the changes are counted, as bench/fps_compare.sh does), all over the
# same stretch of time, and the faults per frame (which depend less on how busy the machine
# is). Then the median of each, before and after, and the ratio of the median frame rates.
#
# Builds the native preset's two programs first; JOBS (default 6) caps the build's jobs.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$(pwd)
launches=${1:-10}
seconds=${2:-4}
warmup=1

for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "heap_launches.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

cmake --preset native >/dev/null
cmake --build --preset native -j "${JOBS:-6}" --target kestrune kestrune-heap-untuned >/dev/null
before_program=$root/build/native/bench/kestrune-heap-untuned
after_program=$root/build/native/host/sdl/kestrune

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "${virtual_display_pid:-}" ] || end_virtual_display "$virtual_display_pid"
  rm -rf "$work"
}
trap cleanup EXIT

source scripts/await_window.sh
if [ -z "${DISPLAY:-}" ]; then
  source scripts/virtual_display.sh
  start_virtual_display 1024x768 || { echo "heap_launches.sh: could not start a virtual X server" >&2; exit 1; }
fi
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy

# Whether perf can count the brk calls of a process here (a tracepoint: root or a low
# perf_event_paranoid).
count_brk=0
if command -v perf >/dev/null &&
  perf stat -x, -e syscalls:sys_enter_brk -- true >/dev/null 2>&1; then
  count_brk=1
fi

# The minor faults of process PID so far: the tenth field after the command name, which is
# in parentheses and may hold spaces.
minor_faults() {
  local stat fields
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo "${fields[7]}"
}

# One launch of PROGRAM: prints "faults/s brk/s frames/s faults/frame".
measure() {
  local program=$1 pid window spy changes=$work/changes perf_out=$work/perf
  (cd "$root/data" && exec "$program") >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  window=$(await_window_of "$pid" --onlyvisible) ||
    { echo "heap_launches.sh: no window from $program" >&2; exit 1; }
  : >"$changes"
  xprop -spy -id "$window" WM_NAME >"$changes" 2>/dev/null &
  spy=$!
  pids+=("$spy")
  sleep "$warmup"

  local start_faults start_count start_ns end_faults end_count end_ns brk_calls="-"
  start_faults=$(minor_faults "$pid")
  start_count=$(wc -l <"$changes")
  start_ns=$(date +%s%N)
  if [ "$count_brk" -eq 1 ]; then
    perf stat -x, -e syscalls:sys_enter_brk -p "$pid" -o "$perf_out" -- sleep "$seconds" \
      >/dev/null 2>&1
  else
    sleep "$seconds"
  fi
  end_faults=$(minor_faults "$pid")
  end_count=$(wc -l <"$changes")
  end_ns=$(date +%s%N)
  kill "$spy" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wait "$spy" 2>/dev/null || true
  pids=()

  if [ "$count_brk" -eq 1 ]; then
    brk_calls=$(awk -F, '$3 == "syscalls:sys_enter_brk" { print $1 }' "$perf_out")
  fi
  awk -v faults=$((end_faults - start_faults)) -v changes=$((end_count - start_count)) \
    -v ns=$((end_ns - start_ns)) -v brk="$brk_calls" 'BEGIN {
      s = ns / 1e9
      printf "%.0f %s %.1f %.1f\n", faults / s,
        (brk == "-" || brk == "") ? "-" : sprintf("%.0f", brk / s), changes * 20 / s,
        (changes > 0) ? faults / (changes * 20) : 0
    }'
}

median() { # of the numbers on stdin, "-" when there are none
  sort -g | awk '$1 != "-" { v[n++] = $1 } END {
    if (n == 0) { print "-"; exit }
    printf "%.1f\n", (n % 2) ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2 }'
}

echo "$launches launches of each, ${seconds} s measured after ${warmup} s; the two programs alternate"
printf '%-7s %-7s %12s %10s %12s %14s\n' launch heap "faults/s" "brk/s" "frames/s" "faults/frame"
: >"$work/before"
: >"$work/after"
for ((launch = 1; launch <= launches; launch++)); do
  for side in before after; do
    program=$before_program
    [ "$side" = after ] && program=$after_program
    measure "$program" >"$work/launch"
    read -r faults brk fps per_frame <"$work/launch"
    echo "$faults $brk $fps $per_frame" >>"$work/$side"
    printf '%-7s %-7s %12s %10s %12s %14s\n' "$launch" "$side" "$faults" "$brk" "$fps" "$per_frame"
  done
done
echo
echo "medians"
printf '%-15s %12s %10s %12s %14s\n' "" "faults/s" "brk/s" "frames/s" "faults/frame"
for side in before after; do
  printf '%-15s %12s %10s %12s %14s\n' "$side" \
    "$(awk '{ print $1 }' "$work/$side" | median)" \
    "$(awk '{ print $2 }' "$work/$side" | median)" \
    "$(awk '{ print $3 }' "$work/$side" | median)" \
    "$(awk '{ print $4 }' "$work/$side" | median)"
done
awk -v before="$(awk '{ print $3 }' "$work/before" | median)" \
  -v after="$(awk '{ print $3 }' "$work/after" | median)" \
  'BEGIN { printf "frame rate, after / before: %.3f\n", after / before }'
