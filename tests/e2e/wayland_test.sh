#!/usr/bin/env bash
# End-to-end tests of the native program on Wayland: Debian's weston, nested with its X11
# backend on an X server of the case's own (with its default GL renderer, on Mesa's software
# one, as a desktop runs it), and the program in it through SDL's Wayland driver,
# with no DISPLAY of its own. Seen from outside: pictures of weston's window on the X server,
# exit codes and output by the shell, the drawable's size by the --verbose trace.
#
#   wayland_test.sh CASE
#
# Each case runs its X server and compositors of its own, so the cases run side by side. The
# helpers are tests/support/test_helpers.sh. Exit: 0 passed, 1 failed.
set -uo pipefail

case_arg=$1
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
e2e_begin "wayland.$case_arg"

# The compositors and programs this case started: ended at its end, whatever happened.
started_pids=()
stop_started() {
  local pid
  for pid in "${started_pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null
  done
  stop_private_x
}
extra_cleanup=stop_started

command -v weston >/dev/null || fail "weston is not installed (scripts/install-deps.sh test)"

# Starts weston on the case's X server as compositor NAME: its socket NAME in a private runtime
# folder (work/NAME), an output of SIZE (logical WIDTHxHEIGHT) at SCALE, with weston_renderer
# (its pixman renderer, unless a case asks for the default GL one). Sets weston_pid,
# weston_runtime and weston_window (weston's X window, for pictures).
weston_renderer=(--use-pixman)
start_weston() {
  local name=$1 size=$2 scale=${3:-1}
  weston_runtime="$work/$name"
  rm -rf "$weston_runtime"
  mkdir -m 0700 "$weston_runtime"
  # Without the shell's animations a picture shows the windows as they are: weston fades its
  # output in from red at start and zooms each new window in, which a starved machine stretches
  # over seconds.
  cat >"$weston_runtime/weston.ini" <<INI
[core]
idle-time=0
[shell]
startup-animation=none
animation=none
close-animation=none
focus-animation=none
[output]
name=X1
scale=$scale
INI
  XDG_RUNTIME_DIR="$weston_runtime" weston --config="$weston_runtime/weston.ini" \
    --backend=x11-backend.so "${weston_renderer[@]}" --socket="$name" --output-count=1 \
    --width="${size%x*}" --height="${size#*x}" --scale="$scale" --idle-time=0 \
    >"$weston_runtime/weston.log" 2>&1 &
  weston_pid=$!
  started_pids+=("$weston_pid")
  local tries=200
  until [ -S "$weston_runtime/$name" ] && grep -q 'window id' "$weston_runtime/weston.log"; do
    tries=$((tries - 1))
    if [ "$tries" -eq 0 ] || ! kill -0 "$weston_pid" 2>/dev/null; then
      fail "weston did not come up: $(tail -n 3 "$weston_runtime/weston.log")"
    fi
    sleep 0.05
  done
  weston_window=$(sed -n 's/.*x11 output .*window id \([0-9]*\).*/\1/p' "$weston_runtime/weston.log")
}

# Starts the program with ARGS natively on the compositor NAME (no DISPLAY), in the case's data
# directory, its output in work/NAME.stdout and .stderr; sets native_pid. The sound goes to
# SDL's dummy driver, which prints nothing; native_env adds variables. The cases that only look
# at the window pass --max-fps 30, which leaves the machine's cores to the tests beside them.
native_env=()
# In the sanitizer build the leak check is left out of these runs: at exit it finds blocks that
# libdecor's plugin (loaded with dlopen and closed again, so its frames have no names),
# fontconfig and SDL's Wayland driver keep, none of them reachable from our code, and its report
# would stand in for the one line and the exit code these cases check. The X11 cases keep it.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  native_env+=("ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0")
fi
start_native() {
  local name=$1
  shift
  (cd "$work/data" && exec env -u DISPLAY XDG_RUNTIME_DIR="$work/$name" WAYLAND_DISPLAY="$name" \
    SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy "${native_env[@]}" "$KESTRUNE_BIN" "$@") \
    >"$work/$name.stdout" 2>"$work/$name.stderr" &
  native_pid=$!
  started_pids+=("$native_pid")
}

# Waits for the trace line that the window is made (with --verbose) in FILE.
await_trace() {
  local file=$1 tries=300
  until grep -qs '^PixelFormat Selected: ' "$file"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no window traced in $file: $(tail -n 3 "$file")"
    sleep 0.05
  done
}

# The arc's violet in a picture of weston's window on the X server: the share over the whole
# output (the desktop shell's background and panel have none), counted on every other pixel
# of every other row, which the sparks and the arc still cover, in a quarter of the time.
output_violet() {
  import -window "$weston_window" "$work/$1.png" 2>/dev/null || {
    echo 0
    return
  }
  convert "$work/$1.png" -sample 50% -fx '(b > 0.1 && b > 1.2 * g && r >= g) ? 1 : 0' \
    -format '%[fx:mean]' info:
}

# Takes pictures until the arc shows on the output, for up to picture_seconds.
await_arc_on_output() {
  local name=$1 share started=$SECONDS
  while :; do
    share=$(output_violet "$name")
    above "$share" 0.002 && return 0
    [ $((SECONDS - started)) -lt "$picture_seconds" ] ||
      fail "no arc on weston's output (violet share $share after $picture_seconds s)"
    sleep 0.2
  done
}

# The program draws natively, with its title bar: the arc comes on weston's output, where there
# was none before; it prints nothing at all without --verbose, and SIGTERM ends it with exit
# code 0. With --verbose libdecor reports no fallback (its decoration plugin is found), and at
# scale 1 no drawable size is traced: the viewport is the window's size, as on X11.
case_draws() {
  start_private_display 1024x768
  copy_data
  start_weston kestrune-0 800x600
  local before
  before=$(output_violet before)
  above "$before" 0.0005 && fail "weston's output shows violet before the program: $before"
  start_native kestrune-0 --max-fps 30
  await_arc_on_output drawn
  kill -TERM "$native_pid"
  await_end "$native_pid" "$exit_seconds" || fail "still running $exit_seconds s after SIGTERM"
  [ "$ended_code" -eq 0 ] || fail "SIGTERM: exit code $ended_code, not 0"
  [ ! -s "$work/kestrune-0.stdout" ] || fail "stdout: $(head -n 3 "$work/kestrune-0.stdout")"
  [ ! -s "$work/kestrune-0.stderr" ] || fail "stderr: $(head -n 3 "$work/kestrune-0.stderr")"

  start_native kestrune-0 --verbose --max-fps 30
  await_trace "$work/kestrune-0.stderr"
  await_arc_on_output verbose
  kill -INT "$native_pid"
  await_end "$native_pid" "$exit_seconds" || fail "still running $exit_seconds s after SIGINT"
  [ "$ended_code" -eq 0 ] || fail "SIGINT: exit code $ended_code, not 0"
  ! grep -q 'falling back on no decorations' "$work/kestrune-0.stderr" ||
    fail "libdecor found no decoration plugin: $(cat "$work/kestrune-0.stderr")"
  ! grep -q '^Drawable size' "$work/kestrune-0.stderr" ||
    fail "at scale 1: $(grep '^Drawable size' "$work/kestrune-0.stderr")"
}

# Without its decoration plugin libdecor writes notices on stderr: they show with --verbose
# only.
case_quiet() {
  start_private_display 1024x768
  copy_data
  start_weston kestrune-0 800x600
  native_env+=(LIBDECOR_PLUGIN_DIR="$work/no-plugins")
  local args
  for args in "" --verbose; do
    # shellcheck disable=SC2086 # no argument, or one
    start_native kestrune-0 $args --max-fps 30
    await_arc_on_output "quiet$args"
    kill -TERM "$native_pid"
    await_end "$native_pid" "$exit_seconds" || fail "'$args': still running after SIGTERM"
    [ "$ended_code" -eq 0 ] || fail "'$args': exit code $ended_code after SIGTERM"
    [ ! -s "$work/kestrune-0.stdout" ] || fail "'$args': stdout: $(head -n 3 "$work/kestrune-0.stdout")"
    if [ -z "$args" ]; then
      [ ! -s "$work/kestrune-0.stderr" ] || fail "stderr: $(head -n 3 "$work/kestrune-0.stderr")"
    else
      grep -q 'falling back on no decorations' "$work/kestrune-0.stderr" ||
        fail "--verbose: libdecor's notice is not shown: $(head -n 5 "$work/kestrune-0.stderr")"
    fi
  done
}

# The compositor ends (SIGTERM, as at a logout, and SIGKILL, as in a crash) under a running
# program, 20 times, four at a time: every time the program is gone soon after, with exit code
# 1 and one line on stderr besides the trace. A program that misses the end spins forever,
# which any limit shows; the limit is the window program's generous one for a loaded machine,
# and the times taken are printed. Before the program watched its connection, about one run in
# four that ended weston by SIGTERM spun forever inside libdecor's dispatch: with weston's GL
# renderer and the program drawing as fast as it can (with a cap or the pixman renderer it
# came rarely or not at all).
end_compositor_once() {
  local run=$1 signal=$2 name=kestrune-$1
  start_weston "$name" 800x600
  start_native "$name" --verbose
  await_trace "$work/$name.stderr"
  sleep 0.5
  kill "-$signal" "$weston_pid"
  wait "$weston_pid" 2>/dev/null
  if ! await_end "$native_pid" "$exit_seconds"; then
    echo "run $run ($signal): still running $exit_seconds s after the compositor ended"
    kill -KILL "$native_pid"
    return 1
  fi
  lost_connection_verdict "run $run ($signal)" kestrune \
    "$(grep -v -e '^PixelFormat Selected: ' -e '^BPP: ' "$work/$name.stderr")"
}
case_compositor_end() {
  start_private_display 1024x768
  weston_renderer=()
  copy_data
  local batch run failed=0 pids=()
  for batch in 0 4 8 12 16; do
    pids=()
    for run in $((batch + 1)) $((batch + 2)) $((batch + 3)) $((batch + 4)); do
      local signal=TERM
      [ $((run % 2)) -eq 0 ] && signal=KILL
      end_compositor_once "$run" "$signal" >"$work/run-$(printf %02d "$run").txt" 2>&1 &
      pids+=($!)
    done
    for run in "${pids[@]}"; do
      wait "$run" || failed=1
    done
  done
  cat "$work"/run-*.txt
  [ "$failed" -eq 0 ] || fail "the program did not end as it must after its compositor's end"
}

# At output scale 2 the viewport has the output's pixels: twice the window's logical size.
case_scale() {
  start_private_display 1600x1200
  copy_data
  start_weston kestrune-0 640x480 2
  start_native kestrune-0 --verbose --window 320x240 --max-fps 30
  await_trace "$work/kestrune-0.stderr"
  await_arc_on_output scaled
  local size
  size=$(identify -format '%wx%h' "$work/scaled.png")
  [ "$size" = 1280x960 ] || fail "weston's output at scale 2 is $size, not 1280x960"
  kill -TERM "$native_pid"
  await_end "$native_pid" "$exit_seconds" || fail "still running after SIGTERM"
  grep -qx 'Drawable size: 640x480 pixels for a 320x240 window' "$work/kestrune-0.stderr" ||
    fail "at scale 2: $(grep '^Drawable size' "$work/kestrune-0.stderr" || echo 'no drawable size traced')"
}

# The layer-shell program on weston, which has no layer shell (nor has GNOME): it does not
# start, with exit code 1 and one line that names what is missing and the program to run
# instead, and nothing on stdout.
case_no_layer_shell() {
  [ -n "${KESTRUNE_WAYLAND:-}" ] || skip "this build has no kestrune-wayland"
  start_private_display 640x480
  copy_data
  start_weston kestrune-0 320x240
  (cd "$work/data" && exec env -u DISPLAY XDG_RUNTIME_DIR="$work/kestrune-0" \
    WAYLAND_DISPLAY=kestrune-0 "${native_env[@]}" "$KESTRUNE_WAYLAND") \
    >"$work/layer.stdout" 2>"$work/layer.stderr" &
  native_pid=$!
  started_pids+=("$native_pid")
  await_end "$native_pid" 30 || fail "kestrune-wayland still runs on weston after 30 s"
  [ "$ended_code" -eq 1 ] || fail "exit code $ended_code, not 1: $(cat "$work/layer.stderr")"
  [ ! -s "$work/layer.stdout" ] || fail "stdout: $(head -n 3 "$work/layer.stdout")"
  if [ "$(wc -l <"$work/layer.stderr")" -ne 1 ] ||
    ! grep -qx 'kestrune-wayland: the Wayland compositor has no layer shell .*; run kestrune there instead' \
      "$work/layer.stderr"; then
    fail "stderr: $(cat "$work/layer.stderr")"
  fi
}

exit_seconds=${E2E_EXIT_SECONDS:-5}
# Two compositors and programs on software GL, side by side on a small machine, draw slowly.
picture_seconds=30
"case_$case_arg"
echo "PASS (wayland.$case_arg)"
