#!/usr/bin/env bash
# End-to-end tests of the native program's command line and of how it starts, fails and idles,
# each seen from outside: sizes by the X server, the frame rate by the captions, exit codes and
# output by the shell, CPU time by /proc.
#
#   options_test.sh CASE
#
# The cases that need a display run on an X server of their own (start_private_display), so
# they run side by side and take no lock. The helpers and the environment are the e2e cases'
# own (tests/support/test_helpers.sh). Exit: 0 passed, 1 failed, 77 skipped.
set -uo pipefail

case_arg=$1
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
e2e_begin "options.$case_arg"
extra_cleanup=stop_private_x

# Runs the program with ARGS where it cannot reach a display, with a deadline; sets code, out
# and err. A program that never ends is killed and reported as code 124.
run_without_display() {
  (cd "$work/data" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$KESTRUNE_BIN" "$@") \
    >"$work/stdout" 2>"$work/stderr"
  code=$?
  out=$(cat "$work/stdout")
  err=$(cat "$work/stderr")
}

# The client size the X server gives the window.
client_size() {
  xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'
}

# Waits until the window's client size is SIZE (or, given "not", is no longer SIZE); fails
# with WHAT and the size it has.
await_size() {
  local size=$1 what=$2 negate=${3:-} tries=100 now
  while :; do
    now=$(client_size)
    if [ -n "$negate" ]; then
      [ "$now" != "$size" ] && return 0
    else
      [ "$now" = "$size" ] && return 0
    fi
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$what: the window is ${negate:+still }$now"
    sleep 0.05
  done
}

# The most recent frame rate the caption showed.
last_rate() {
  grep -E "$fps_title" "$log" | tail -n 1 | sed -E 's/.*FPS:([0-9]+).*/\1/'
}

# The CPU time, in clock ticks, the process has used so far.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# --help and --version: their text on stdout, nothing on stderr, exit 0, no window.
case_help_version() {
  run_without_display --help
  [ "$code" -eq 0 ] || fail "--help: exit code $code"
  [ -z "$err" ] || fail "--help wrote to stderr: $err"
  local option
  for option in --fullscreen --window --vsync --max-fps --verbose --help --version; do
    grep -qe "$option" <<<"$out" || fail "--help does not list $option"
  done
  run_without_display -h
  [ "$code" -eq 0 ] && [ -n "$out" ] || fail "-h: exit code $code"
  run_without_display --version
  [ "$code" -eq 0 ] || fail "--version: exit code $code"
  [[ $out =~ ^kestrune\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$out'"
}

# Each bad option or value: one line on stderr naming it, exit 2, and the effect never started
# (it would have met the missing display and said so, with exit 1).
case_bad_options() {
  local args named
  while IFS='|' read -r args named; do
    # shellcheck disable=SC2086 # the table's arguments are split on purpose
    run_without_display $args
    [ "$code" -eq 2 ] || fail "'$args': exit code $code, not 2 (stderr: $err)"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "'$args': not one line on stderr: $err"
    [[ $err == kestrune:* ]] || fail "'$args': the line is not the program's: $err"
    grep -qF -- "$named" <<<"$err" || fail "'$args': the message does not name $named: $err"
    [ -z "$out" ] || fail "'$args': wrote to stdout"
  done <<'TABLE'
--bogus|--bogus
-x|-x
--window|--window
--window 800|800
--window 0x600|0x600
--window 800x-1|800x-1
--window 99999x600|99999x600
--max-fps 0|--max-fps
--max-fps 1001|1001
--max-fps 60fps|60fps
--max-fps -5|-5
--vsync=1|--vsync
stray|stray
TABLE
}

# No display at all: a start-up failure in one line, exit 1, and nothing left running.
case_no_display() {
  copy_data
  run_without_display
  [ "$code" -eq 1 ] || fail "exit code $code, not 1"
  [ "$err" = "kestrune: cannot open a window: no display (is DISPLAY set?)" ] ||
    fail "stderr: $err"
  # A driver that draws nowhere is no display either, even when asked for by name.
  local driver
  for driver in offscreen dummy; do
    (cd "$work/data" && exec env -u DISPLAY SDL_VIDEODRIVER=$driver timeout 10 "$KESTRUNE_BIN") \
      >/dev/null 2>"$work/stderr"
    code=$?
    [ "$code" -eq 1 ] || fail "$driver driver: exit code $code, not 1"
    grep -q "^kestrune: cannot open a window: no display" "$work/stderr" ||
      fail "$driver driver: $(cat "$work/stderr")"
  done
}

# Whether a window captioned Fatal Blow is on the screen. The box's WM_NAME is of a type
# xdotool's search does not read, so the tree is searched instead.
box_up() {
  xwininfo -root -tree 2>/dev/null | grep -qF '"Fatal Blow": '
}

# A display without OpenGL: the failure box comes up with SDL's cause, and SIGTERM ends it with
# exit code 1, leaving no process of the program behind (SDL shows the box from a child).
case_failure_box() {
  virtual_display_options=(-extension GLX)
  start_private_display 800x600
  copy_data
  rm -f "$log"
  (cd "$work/data" && exec "$X11_PROBE" run "$log" -- "$KESTRUNE_BIN") \
    >"$work/stdout" 2>"$work/stderr" &
  probe_pid=$!
  await '^pid ' 1 5 || fail "the probe did not start the program"
  program_pid=$(sed -n 's/^pid //p' "$log")
  local tries=200
  until box_up; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no box captioned Fatal Blow came up"
    sleep 0.05
  done
  grep -qE '^kestrune: cannot (open a window|create an OpenGL context): .+' "$work/stderr" ||
    fail "stderr does not give the cause: $(cat "$work/stderr")"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "more than one line on stderr"
  local children
  children=$(pgrep -P "$program_pid" | tr '\n' ' ')
  kill -TERM "$program_pid"
  await '^(exit|signal) ' 1 5 || fail "still running 5 s after SIGTERM"
  grep -qx 'exit 1' "$log" || fail "ended with '$(grep -E '^(exit|signal) ' "$log")', not exit 1"
  program_pid=""
  tries=100
  while box_up; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the box stayed up after the program ended"
    sleep 0.05
  done
  # Ended, though perhaps not yet reaped: a container's first process may never reap it.
  local child state
  for child in $children; do
    state=$(ps -o stat= -p "$child" 2>/dev/null)
    [ -z "$state" ] || [[ $state == Z* ]] || fail "the box's process $child outlived the program"
  done
  return 0
}

# --window gives the client area; --max-fps holds the rate under its cap; --vsync is asked for
# (the virtual server has no refresh to wait for and may refuse it: the trace shows what the
# driver gave); --verbose traces.
case_window_and_rate() {
  start_private_display 1024x768
  copy_data
  start_program --window 800x600 --max-fps 20 --vsync --verbose
  await_size 800x600 "--window 800x600"
  await_more_frames 4
  local rate
  rate=$(last_rate)
  [ "$rate" -ge 15 ] && [ "$rate" -le 22 ] || fail "--max-fps 20: the caption shows $rate"
  grep -q '^PixelFormat Selected: ' "$work/stderr" || fail "--verbose: no trace"
  grep -q '^Swap interval: ' "$work/stderr" || fail "--vsync: no swap interval traced"
  close_program
}

# --fullscreen fills the screen without a mode switch; F11 and Alt+Enter switch in both
# directions; Escape quits in fullscreen only. Fullscreen is the window manager's to give.
case_fullscreen() {
  start_private_display 1024x768
  start_window_manager
  copy_data
  start_program --fullscreen
  await_size 1024x768 "--fullscreen"
  await_more_frames 1
  press F11
  await_size 1024x768 "F11 from fullscreen" not
  press Escape
  await_more_frames 1
  kill -0 "$program_pid" 2>/dev/null || fail "Escape ended a windowed program"
  press alt+Return
  await_size 1024x768 "Alt+Enter from the window"
  await_more_frames 1
  press Escape
  await '^(exit|signal) ' 1 5 || fail "Escape in fullscreen did not quit"
  grep -qx 'exit 0' "$log" || fail "Escape ended with '$(grep -E '^(exit|signal) ' "$log")'"
  program_pid=""
}

# A minimised window waits for events: over 2 s it uses a small part of the CPU time it uses
# when visible, and it renders again once restored.
case_minimised_idle() {
  start_private_display 1024x768
  start_window_manager
  copy_data
  start_program
  await_more_frames 1
  local before visible minimised
  before=$(cpu_ticks "$program_pid")
  sleep 2
  visible=$(($(cpu_ticks "$program_pid") - before))
  xdotool windowminimize "$window"
  await '^unmapped$' 1 5 || fail "the window did not minimise"
  sleep 0.5
  before=$(cpu_ticks "$program_pid")
  sleep 2
  minimised=$(($(cpu_ticks "$program_pid") - before))
  [ "$visible" -gt 20 ] || fail "the visible window used only $visible ticks in 2 s"
  [ $((minimised * 10)) -lt "$visible" ] ||
    fail "minimised: $minimised ticks in 2 s, visible: $visible"
  xdotool windowactivate "$window" 2>/dev/null
  await '^mapped$' 1 5 || fail "the window did not come back"
  await_more_frames 2
  close_program
}

# Time nobody saw is not animated: minimised for 5 s and restored, the first frame after the
# restore steps the clock by a frame's time. With --verbose the program reports the span it took
# out of the clock and that first step: the span shows what the step would have been without the
# pause.
case_minimised_clock() {
  start_private_display 1024x768
  start_window_manager
  copy_data
  start_program --verbose
  await_more_frames 1
  xdotool windowminimize "$window"
  await '^unmapped$' 1 5 || fail "the window did not minimise"
  sleep 5
  xdotool windowactivate "$window" 2>/dev/null
  await '^mapped$' 1 5 || fail "the window did not come back"
  await_more_frames 1
  close_program
  local line unseen step
  line=$(grep -m 1 '^Clock resumed: ' "$work/stderr") ||
    fail "no resume reported on stderr: $(tail -n 3 "$work/stderr")"
  unseen=$(sed -E 's/^Clock resumed: ([0-9.]+) s unseen.*/\1/' <<<"$line")
  step=$(sed -E 's/.*first step ([0-9.]+) s$/\1/' <<<"$line")
  awk -v u="$unseen" 'BEGIN { exit !(u >= 5.0) }' ||
    fail "only $unseen s were taken out of the clock after 5 s minimised ($line)"
  awk -v s="$step" 'BEGIN { exit !(s < 0.1) }' ||
    fail "the first frame after the restore stepped by $step s ($line)"
  echo "$line"
}

# Without options and without a sound card, a whole run prints nothing at all.
case_quiet() {
  start_private_display 800x600
  copy_data
  program_audio=system
  start_program
  await_more_frames 2
  press s s
  await_more_frames 1
  close_program
  [ ! -s "$work/stdout" ] || fail "stdout: $(head -n 5 "$work/stdout")"
  [ ! -s "$work/stderr" ] || fail "stderr: $(head -n 5 "$work/stderr")"
}

# SIGTERM and SIGINT end the program as a close request does, also while it is minimised and
# waits for events rather than drawing: the loop reads the request without SDL's event pump.
case_signals() {
  start_private_display 1024x768
  start_window_manager
  copy_data
  local signal seconds=${E2E_EXIT_SECONDS:-5}
  for signal in TERM INT; do
    start_program
    await_more_frames 1
    xdotool windowminimize "$window"
    await '^unmapped$' 1 5 || fail "the window did not minimise"
    kill "-$signal" "$program_pid"
    await '^(exit|signal) ' 1 "$seconds" || fail "minimised: still running $seconds s after SIG$signal"
    grep -qx 'exit 0' "$log" || fail "SIG$signal: ended with '$(grep -E '^(exit|signal) ' "$log")'"
    program_pid=""
    wait "$probe_pid"
  done
}

# The window carries the project's icon for task bars and window switchers: _NET_WM_ICON holds
# one 64 x 64 image.
case_icon() {
  start_private_display 800x600
  copy_data
  start_program
  local icon
  icon=$(xprop -id "$window" _NET_WM_ICON) || fail "xprop cannot read the window"
  [[ $icon == "_NET_WM_ICON(CARDINAL) = "* ]] || fail "_NET_WM_ICON is not set: $icon"
  grep -q 'Icon (64 x 64):' <<<"$icon" || fail "the icon is not 64 x 64: $(head -n 2 <<<"$icon")"
  close_program
}

"case_$case_arg"
echo "PASS (options.$case_arg)"
