# Sourced by the shell tests: the end-to-end cases of tests/e2e, the package checks of
# tests/package and (through tests/wine/wine_helpers.sh) the Wine scripts. Sourcing it only defines functions and their settings; e2e_begin sets up an
# end-to-end case.
#
# It brings in scripts/virtual_display.sh (an X server of a test's own) and
# scripts/await_window.sh (the wait for a window of a process), which run.sh and the benchmarks
# source too.
# shellcheck shell=bash
# shellcheck disable=SC2034 # settings and results are read by the scripts that source this one

# shellcheck source-path=SCRIPTDIR source=../../scripts/virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
# shellcheck source-path=SCRIPTDIR source=../../scripts/await_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/await_window.sh"

# --- Failing and skipping

# A failed check: "FAIL (fail_label): MESSAGE", then the last lines of each file in fail_logs
# that has any (an end-to-end case's probe log and the program's stderr), and the script ends
# with exit code 1. A script that goes on checking after a failure, so that one run reports
# them all, sets fail_goes_on=1: each failure is counted in failures, and the script's own end
# looks at the count.
#
# A script whose program's output is on stdout sets fail_to_stderr=1, so that the report stands
# apart from it. A script with one more thing to do before it ends on a failure (end what it
# started, show what it gathered so far) names a function in fail_hook: it runs once, before
# the exit, and a failure inside it does not run it again.
failures=0
fail_goes_on=0
fail_label=""
fail_logs=()
fail_to_stderr=0
fail_hook=""
fail() {
  if [ "$fail_to_stderr" = 1 ]; then
    fail_report "$@" >&2
  else
    fail_report "$@"
  fi
  failures=$((failures + 1))
  [ "$fail_goes_on" = 1 ] && return 0
  if [ -n "$fail_hook" ]; then
    local hook=$fail_hook
    fail_hook=""
    "$hook"
  fi
  exit 1
}
fail_report() {
  echo "FAIL${fail_label:+ ($fail_label)}: $*"
  local file
  for file in "${fail_logs[@]}"; do
    [ -s "$file" ] && { echo "--- $file"; tail -n 20 "$file"; }
  done
}
# A package check's start: SCRATCH is package.build's scratch folder, which gives root (the
# package unpacked) and deb (the package). Every failed check is reported, not only the first.
package_check_begin() {
  scratch=$1
  root=$scratch/root
  deb=$(ls "$scratch"/out/kestrune_*.deb)
  fail_goes_on=1
}
# A program of the package as a check runs it: through the emulator that a cross build gives in
# KESTRUNE_EMULATOR (its programs are for another processor), or directly.
#   emulated PROGRAM ARGUMENT...
emulated() {
  local emulator=()
  read -r -a emulator <<<"${KESTRUNE_EMULATOR:-}"
  "${emulator[@]}" "$@"
}
# Its end: WORDS when no check failed, and the exit status that says so.
package_check_end() {
  [ "$failures" -eq 0 ] && echo "$*"
  [ "$failures" -eq 0 ]
}

# An end-to-end case that cannot run here: exit code 77, which CTest counts as a skip.
skip() {
  echo "SKIP ($case_name): $*"
  exit 77
}
# A case on the shared display needs one.
need_display() {
  [ -n "${DISPLAY:-}" ] || skip "no X display (DISPLAY is unset)"
}

# --- An end-to-end case: the real program in a real X server, driven from outside
#
# KESTRUNE_BIN, X11_PROBE, KESTRUNE_DATA_DIR and E2E_WORK come from CMake. Each case works in
# E2E_WORK/CASE, which is kept for a look after a failure.

# The build's list of the data files (cmake/DataFiles.cmake), one space between names.
read -ra data_files <<<"${KESTRUNE_DATA_FILES:-}"

probe_pid=""
program_pid=""
window=""

# Starts the case CASE: its folder emptied, with an empty data folder in it; what it started
# ended when the script ends (cleanup); its failures named after it, with its logs.
e2e_begin() {
  case_name=$1
  work="$E2E_WORK/$case_name"
  rm -rf "$work"
  mkdir -p "$work/data"
  log="$work/probe.log"
  export LIBGL_ALWAYS_SOFTWARE=1
  fail_label=$case_name
  fail_logs=("$log" "$work/stderr")
  trap cleanup EXIT
  [ ${#data_files[@]} -gt 0 ] || fail "KESTRUNE_DATA_FILES is empty"
}

# Ends what this case started, if it is still there.
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null
  fi
  [ -n "$probe_pid" ] && wait "$probe_pid" 2>/dev/null
  [ -n "${extra_cleanup:-}" ] && eval "$extra_cleanup"
}
trap cleanup EXIT

# Waits until the probe's log has at least COUNT lines matching PATTERN (extended regex).
await() {
  local pattern=$1 count=$2 seconds=$3
  local tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    [ "$(count_lines "$pattern")" -ge "$count" ] && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}
count_lines() {
  local found
  found=$(grep -cE "$1" "$log" 2>/dev/null)
  echo "${found:-0}"
}

fps_title='^title Kestrune   -=\[ FPS:[0-9]+ \]=-$'

# Copies the project's data files, except those named, into the case's current directory.
copy_data() {
  local file
  for file in "${data_files[@]}"; do
    [[ " $* " == *" $file "* ]] && continue
    [ -f "$KESTRUNE_DATA_DIR/$file" ] && cp "$KESTRUNE_DATA_DIR/$file" "$work/data/"
  done
}

# Starts the program with ARGS in the case's data directory under the probe and waits for its
# window. The sound goes to a file through SDL's disk driver unless program_audio is "system".
program_audio=disk
start_program() {
  rm -f "$log"
  local audio=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw")
  [ "$program_audio" = system ] && audio=(-u SDL_AUDIODRIVER)
  (cd "$work/data" && exec env "${audio[@]}" "$X11_PROBE" run "$log" -- "$KESTRUNE_BIN" "$@") \
    >"$work/stdout" 2>"$work/stderr" &
  probe_pid=$!
  await '^pid ' 1 5 || fail "the probe did not start the program"
  program_pid=$(sed -n 's/^pid //p' "$log")
  await '^window ' 1 15 || fail "no window appeared"
  window=$(sed -n 's/^window //p' "$log")
}

# Waits for COUNT more frame-rate captions than there are now: proof that frames go on.
await_more_frames() {
  local count=${1:-1}
  local now
  now=$(count_lines "$fps_title")
  await "$fps_title" $((now + count)) 20 || fail "the frames stopped (no new frame-rate caption)"
}

# Sends a close request like a window manager's close button and expects exit code 0. The
# program ends in a fraction of a second; the margin is for a loaded machine, and the sanitizer
# build sets a longer one, since its leak check walks the whole heap at exit.
close_program() {
  local seconds=${E2E_EXIT_SECONDS:-5}
  "$X11_PROBE" close "$window"
  await '^(exit|signal) ' 1 "$seconds" || fail "still running $seconds s after the close request"
  grep -qx 'exit 0' "$log" || fail "ended with '$(grep -E '^(exit|signal) ' "$log")', not exit 0"
  program_pid=""
}

# Keys go to the focused window, as a user's would; without a window manager nobody else
# gives it the focus.
press() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --delay 30 "$@"
}

screenshot() {
  import -window "$window" "$work/$1.png" || fail "no picture of the window"
  echo "$work/$1.png"
}

# Takes pictures of the window as NAME until CHECK passes on one, for up to picture_seconds.
# CHECK gets the picture's path and ARGS; it prints what it measured and returns 0 when the
# picture shows what it must. Its words are left in picture_verdict and the number of pictures
# taken in picture_tries; if no picture passed, the case fails with WHAT and the last words.
#
# A count of frames is no proof that a window shows its picture. Without a compositor a window
# that has grown or come back has no contents until the program's next swap reaches it, and a
# window manager may still be animating a restore: openbox maps the window inside a small frame
# and grows the frame over a few tenths of a second, and a starved openbox takes longer while
# the program goes on counting frames. Looking again until the picture is right waits for that.
picture_seconds=10
picture_verdict=""
picture_tries=0
await_picture() {
  local name=$1 what=$2 check=$3
  shift 3
  local shot="$work/$name.png" started=$SECONDS
  picture_tries=0
  while :; do
    picture_tries=$((picture_tries + 1))
    if import -window "$window" "$shot" 2>/dev/null; then
      picture_verdict=$("$check" "$shot" "$@") && return 0
    else
      picture_verdict="no picture of the window"
    fi
    [ $((SECONDS - started)) -lt "$picture_seconds" ] ||
      fail "$what: $picture_verdict (the last of $picture_tries pictures in $picture_seconds s)"
    sleep 0.1
  done
}

# The picture is WIDTHxHEIGHT and the arc crosses the middle half of it, in its upper 5/8
# (the camera sways, so the arc crosses the middle columns at varying heights).
shows_arc() {
  local shot=$1 width=$2 height=$3 size share
  size=$(identify -format '%wx%h' "$shot")
  if [ "$size" != "${width}x$height" ]; then
    echo "the picture is $size, not ${width}x$height"
    return 1
  fi
  share=$(violet_share "$shot" "$((width / 2))x$((height * 5 / 8))+$((width / 4))+0")
  if above "$share" 0.002; then
    echo "violet share $share"
  else
    echo "no arc across the middle (violet share $share)"
    return 1
  fi
}

# The share of pixels in a region (WxH+X+Y) that are the arc's violet: blue above green and
# red at least green, and not near black.
violet_share() {
  convert "$1" -crop "$2" +repage -fx '(b > 0.1 && b > 1.2 * g && r >= g) ? 1 : 0' \
    -format '%[fx:mean]' info:
}
# The share of near-black pixels in a region.
black_share() {
  convert "$1" -crop "$2" +repage -colorspace Gray -fx "u < 0.03 ? 1 : 0" -format "%[fx:mean]" info:
}
# The mean brightness (0 to 1) of a region.
brightness() {
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}
# True when the decimal A is greater than B.
above() {
  awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'
}

# --- The end of a program started in the background

# Waits up to SECONDS for process PID (a child of this shell) to end; sets ended_code to its exit
# code (128 + N for signal N) and ended_after to the seconds it took. Returns 1 if it still runs.
await_end() {
  local pid=$1 seconds=$2 start now
  start=$(date +%s.%N)
  while kill -0 "$pid" 2>/dev/null && [[ $(ps -o stat= -p "$pid") != Z* ]]; do
    now=$(date +%s.%N)
    above "$(awk -v a="$now" -v b="$start" 'BEGIN { print a - b }')" "$seconds" && return 1
    sleep 0.02
  done
  wait "$pid"
  ended_code=$?
  ended_after=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { printf "%.2f", a - b }')
}

# The verdict on PROGRAM after its Wayland compositor was ended under it, from await_end's
# ended_code and ended_after and the LINES it printed: exit code 1 and the one line
# "PROGRAM: lost the connection to the Wayland compositor (...)". LABEL starts the message.
lost_connection_verdict() {
  local label=$1 program=$2 lines=$3
  if [ "$ended_code" -ne 1 ] || [ "$(wc -l <<<"$lines")" -ne 1 ] ||
    [[ $lines != "$program: lost the connection to the Wayland compositor ("*")" ]]; then
    echo "$label: exit code $ended_code, output: $lines"
    return 1
  fi
  echo "$label: gone ${ended_after} s after the compositor, exit 1: $lines"
}

# --- A private X server for a case that needs one, and a window manager on it

xvfb_pid=""
wm_pid=""
stop_private_x() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    end_virtual_display "$xvfb_pid"
  fi
}

# Starts an X server of SIZE for this case alone and exports DISPLAY. The server takes a free
# display number itself, so cases side by side never end up on one server; VIRTUAL_DISPLAYS
# keeps it in a range of numbers (see scripts/virtual_display.sh).
start_private_display() {
  command -v Xvfb >/dev/null || skip "Xvfb is not installed"
  start_virtual_display "$1" || fail "no virtual X server came up"
  xvfb_pid=$virtual_display_pid
}

start_window_manager() {
  command -v openbox >/dev/null || skip "openbox is not installed"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  local tries=400 # its first run on a machine may build the font cache
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the window manager did not start: $(tail -n 3 "$work/openbox.log")"
    sleep 0.05
  done
}

# Minimises the window through the window manager and restores it. Minimised, the program
# need not draw (nothing of it shows), so only its staying alive is checked; once back, its
# frames must go on. Whether it shows its picture again is the caller's check (await_picture).
minimise_and_restore() {
  xdotool windowminimize "$window"
  await '^unmapped$' 1 5 || fail "the window did not minimise"
  sleep 0.5
  if grep -qE '^(exit|signal) ' "$log" || ! kill -0 "$program_pid" 2>/dev/null; then
    fail "ended while minimised with '$(grep -E '^(exit|signal) ' "$log")'"
  fi
  xdotool windowactivate "$window" 2>/dev/null
  await '^mapped$' 1 5 || fail "the window did not come back"
  await_more_frames 1
}
