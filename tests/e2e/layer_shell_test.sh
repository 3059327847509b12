#!/usr/bin/env bash
# End-to-end tests of kestrune-wayland, the layer-shell wallpaper and screensaver, under
# Debian's sway: headless (its pixman renderer, no input devices), or with its X11 backend
# nested on an X server of the case's own where outputs must come and go. sway refuses to run
# as root, so under root it runs as the unprivileged user 65534 in a private runtime folder;
# the program and the tools reach it there. Seen from outside: pictures of each output by grim,
# keys by wtype, outputs and windows by swaymsg, and the program's --verbose lines (each output's
# size, and its frame rate every two seconds).
#
#   layer_shell_test.sh CASE
#
# Each case runs a compositor of its own, so the cases run side by side. The helpers are
# tests/support/test_helpers.sh. Exit: 0 passed, 1 failed, 77 skipped.
set -uo pipefail

case_arg=$1
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
e2e_begin "layer_shell.$case_arg"

for tool in sway swaymsg grim wtype weston-terminal jq; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test)"
done

# What this case started: ended at its end, whatever happened; the compositors' runtime
# folders removed.
started_pids=()
runtime_folders=()
stop_started() {
  local pid
  for pid in "${started_pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null
  done
  stop_private_x
  [ ${#runtime_folders[@]} -eq 0 ] || rm -rf "${runtime_folders[@]}"
}
extra_cleanup=stop_started

# sway as the unprivileged user when this runs as root.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# Starts sway as compositor NAME with BACKEND (headless or x11) and the config lines on stdin,
# its log work/NAME.sway.log, in a runtime folder of its own (mode 0700, under /tmp: a socket's
# path has room for 107 bytes; sway names its sockets there itself). Sets sway_pid, and exports
# the runtime folder, WAYLAND_DISPLAY and SWAYSOCK for the program and the tools.
start_sway() {
  local name=$1 backend=$2
  local runtime
  runtime=$(mktemp -d /tmp/kestrune-sway.XXXXXX) || fail "no runtime folder"
  runtime_folders+=("$runtime")
  {
    echo 'xwayland disable'
    cat
  } >"$runtime/config"
  [ ${#as_user[@]} -gt 0 ] && chown -R 65534:65534 "$runtime"
  local backend_env=(WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1)
  [ "$backend" = x11 ] && backend_env=(WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 DISPLAY="$DISPLAY")
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    WLR_RENDERER=pixman "${backend_env[@]}" \
    sway -c "$runtime/config" >"$work/$name.sway.log" 2>&1 &
  sway_pid=$!
  started_pids+=("$sway_pid")
  local tries=200
  until compgen -G "$runtime/wayland-[0-9]*.lock" >/dev/null &&
    compgen -G "$runtime/sway-ipc.*.sock" >/dev/null; do
    tries=$((tries - 1))
    if [ "$tries" -eq 0 ] || ! kill -0 "$sway_pid" 2>/dev/null; then
      fail "sway did not come up: $(tail -n 3 "$work/$name.sway.log")"
    fi
    sleep 0.05
  done
  local lock
  lock=$(compgen -G "$runtime/wayland-[0-9]*.lock")
  lock=${lock##*/}
  export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=${lock%.lock}
  SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock")
  export SWAYSOCK
  fail_logs=("$work/$name.sway.log" "$work/program.stderr")
}

# swaymsg COMMAND..., failing the case when sway refuses it.
sway_do() {
  if ! swaymsg "$@" >"$work/swaymsg.out" 2>&1 || grep -q '"success": false' "$work/swaymsg.out"; then
    fail "swaymsg $*: $(cat "$work/swaymsg.out")"
  fi
}

# The program with ARGS on the running sway, in the case's data folder, its output in
# work/program.stdout and .stderr; sets program_pid. Its sound goes to SDL's dummy driver, or
# where layer_audio says (variables for env).
layer_audio=(SDL_AUDIODRIVER=dummy)
start_layer_program() {
  (cd "$work/data" && exec env -u DISPLAY "${layer_audio[@]}" "$KESTRUNE_WAYLAND" "$@") \
    >"$work/program.stdout" 2>"$work/program.stderr" &
  program_pid=$!
  started_pids+=("$program_pid")
}

# Waits until the program's stderr has COUNT lines matching the extended PATTERN.
await_line() {
  local pattern=$1 count=$2 tries=$((${3:-30} * 20))
  until [ "$(grep -cE "$pattern" "$work/program.stderr")" -ge "$count" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no $count lines '$pattern' from the program"
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended, waiting for '$pattern'"
    sleep 0.05
  done
}

# OUTPUT's latest frame rate from the --verbose lines, after waiting for COUNT more of them.
rate_after() {
  local output=$1 count=$2 before
  before=$(grep -c "^kestrune-wayland: $output: .* frames a second$" "$work/program.stderr")
  await_line "^kestrune-wayland: $output: .* frames a second$" $((before + count))
  grep "^kestrune-wayland: $output: .* frames a second$" "$work/program.stderr" | tail -n 1 |
    sed 's/.*: \([0-9.]*\) frames a second$/\1/'
}

# The arc's violet in a picture of OUTPUT (grim, at the output's pixels), within REGION
# (WxH+X+Y, in those pixels; the whole picture without one). Keeps the picture as NAME.png.
output_violet() {
  local output=$1 name=$2 region=${3:-}
  grim -o "$output" "$work/$name.png" 2>/dev/null || {
    echo 0
    return
  }
  [ -n "$region" ] || region=$(identify -format '%wx%h+0+0' "$work/$name.png")
  violet_share "$work/$name.png" "$region"
}

# Takes pictures of OUTPUT until the arc shows in REGION, for up to picture_seconds.
await_arc() {
  local output=$1 name=$2 region=${3:-} share started=$SECONDS
  while :; do
    share=$(output_violet "$output" "$name" "$region")
    above "$share" 0.002 && return 0
    [ $((SECONDS - started)) -lt "$picture_seconds" ] ||
      fail "no arc on $output${region:+ in $region} (violet share $share after $picture_seconds s)"
    sleep 0.2
  done
}

# Two headless outputs, the second at scale 2; a terminal window floating on the first at a
# known place (sway's rule below), where the tests look for the wallpaper behind it or the
# screensaver over it.
terminal=org.freedesktop.weston.wayland-terminal
start_two_outputs() {
  start_sway "$1" headless <<CONFIG
output HEADLESS-1 mode 640x480 position 0 0
for_window [app_id="$terminal"] floating enable, resize set 320 240, move position 40 40
CONFIG
  sway_do create_output
  sway_do output HEADLESS-2 mode 640x480 scale 2 position 640 0
  sway_do focus output HEADLESS-1
}
start_terminal() {
  weston-terminal >"$work/terminal.log" 2>&1 &
  started_pids+=($!)
  local tries=200
  until swaymsg -t get_tree | jq -e ".. | objects | select(.app_id? == \"$terminal\")" \
    >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the terminal window did not come: $(cat "$work/terminal.log")"
    sleep 0.05
  done
}
# The inside of the terminal's window (its frame left out), as a region of HEADLESS-1.
inside_terminal=280x180+60+80

# The wallpaper on two outputs, one at scale 2 drawn at its pixels, both with the arc, behind
# a window (none of the arc inside it), paced by the frame callbacks (at most the refresh),
# at rest under a fullscreen window while the other output goes on, its clock paused over the
# rest (the first step after it a frame's, not the span's), deaf to keys, ended by SIGTERM
# with exit code 0.
case_wallpaper() {
  copy_data
  start_two_outputs kestrune-0
  start_terminal
  start_layer_program --verbose
  await_line '^kestrune-wayland: HEADLESS-2: ' 1
  grep -qx 'kestrune-wayland: HEADLESS-1: 640x480 pixels (640x480 at scale 1), 60.000 Hz' \
    "$work/program.stderr" || fail "HEADLESS-1's size: $(grep HEADLESS-1 "$work/program.stderr")"
  grep -qx 'kestrune-wayland: HEADLESS-2: 640x480 pixels (320x240 at scale 2), 60.000 Hz' \
    "$work/program.stderr" || fail "HEADLESS-2's size: $(grep HEADLESS-2 "$work/program.stderr")"
  await_arc HEADLESS-1 first
  await_arc HEADLESS-2 second
  [ "$(identify -format '%wx%h' "$work/second.png")" = 640x480 ] ||
    fail "HEADLESS-2 at scale 2 is pictured at $(identify -format '%wx%h' "$work/second.png")"
  local inside
  inside=$(output_violet HEADLESS-1 behind "$inside_terminal")
  above "$inside" 0.0005 && fail "the wallpaper shows inside the window: violet share $inside"

  local rate1 rate2
  rate1=$(rate_after HEADLESS-1 2)
  rate2=$(rate_after HEADLESS-2 1)
  echo "frames a second at a 60 Hz refresh: HEADLESS-1 $rate1, HEADLESS-2 $rate2"
  for rate in "$rate1" "$rate2"; do
    above "$rate" 63 && fail "$rate frames a second on a 60 Hz output"
    above "$rate" 5 || fail "only $rate frames a second"
  done

  # Keys go to the focused window, never to the wallpaper.
  wtype -s 500 x
  sway_do "[app_id=\"$terminal\"]" fullscreen enable
  rate_after HEADLESS-1 1 >/dev/null # the report the fullscreen began in
  rate1=$(rate_after HEADLESS-1 1)
  rate2=$(rate_after HEADLESS-2 1)
  echo "under a fullscreen window: HEADLESS-1 $rate1, HEADLESS-2 $rate2 frames a second"
  above "$rate1" 1 && fail "$rate1 frames a second under a fullscreen window"
  above "$rate2" 5 || fail "HEADLESS-2 slowed to $rate2 beside the fullscreen window"

  # Both outputs resting: the clock pauses, and the first step after it is a frame's.
  sway_do focus output HEADLESS-2
  weston-terminal >"$work/terminal2.log" 2>&1 &
  started_pids+=($!)
  sleep 1
  sway_do fullscreen enable
  rate_after HEADLESS-2 1 >/dev/null
  rate2=$(rate_after HEADLESS-2 1)
  above "$rate2" 1 && fail "$rate2 frames a second under the second fullscreen window"
  sway_do "[app_id=\"$terminal\"]" kill
  await_line '^Clock resumed: ' 1
  local resumed
  resumed=$(grep '^Clock resumed: ' "$work/program.stderr" | tail -n 1)
  echo "$resumed"
  local unseen=${resumed#Clock resumed: } step=${resumed##*first step }
  unseen=${unseen%% s unseen*}
  step=${step% s}
  above "$unseen" 1 || fail "the rest took only $unseen s out of the clock"
  above "$step" 0.1 && fail "the first step after the rest is $step s"
  await_arc HEADLESS-1 back

  kill -0 "$program_pid" || fail "the wallpaper ended on a key"
  kill -TERM "$program_pid"
  await_end "$program_pid" "$exit_seconds" || fail "still running $exit_seconds s after SIGTERM"
  [ "$ended_code" -eq 0 ] || fail "SIGTERM: exit code $ended_code, not 0"
  [ ! -s "$work/program.stdout" ] || fail "stdout: $(head -n 3 "$work/program.stdout")"
}

# The screensaver on both outputs, over the window too, quiet and silent without --verbose and
# --sound, ended by a key with exit code 0; a wallpaper on one output (--output) beneath it goes
# on, playing the loop with --sound (SDL's disk driver), and one for an output that is not there
# does not start.
case_screensaver() {
  copy_data
  start_two_outputs kestrune-0
  start_terminal
  start_layer_program --output NOPE-1
  await_end "$program_pid" 30 || fail "--output NOPE-1 still runs"
  [ "$ended_code" -eq 1 ] || fail "--output NOPE-1: exit code $ended_code, not 1"
  grep -qx 'kestrune-wayland: there is no output named "NOPE-1" (the outputs: HEADLESS-1, HEADLESS-2)' \
    "$work/program.stderr" || fail "--output NOPE-1: $(cat "$work/program.stderr")"
  local wallpaper_pid
  layer_audio=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/wallpaper.raw")
  start_layer_program --wallpaper --output HEADLESS-2 --verbose --sound
  wallpaper_pid=$program_pid
  await_line '^kestrune-wayland: HEADLESS-2: .* frames a second$' 1
  grep -q HEADLESS-1 "$work/program.stderr" &&
    fail "--output HEADLESS-2 drew on HEADLESS-1: $(grep HEADLESS-1 "$work/program.stderr")"
  mv "$work/program.stderr" "$work/wallpaper.stderr" # still written: the same file
  layer_audio=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/screensaver.raw")
  start_layer_program --screensaver
  await_arc HEADLESS-1 over "$inside_terminal"
  await_arc HEADLESS-2 second
  kill -0 "$program_pid" || fail "the screensaver ended before any input"
  # Headless sway has no keyboard until wtype's virtual one comes, and a key typed at once may
  # reach the seat before the screensaver has its keyboard: wtype waits half a second with its
  # keyboard in place first, and types again until the screensaver ends.
  local tries=10
  until ! kill -0 "$program_pid" 2>/dev/null || [[ $(ps -o stat= -p "$program_pid") == Z* ]]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "still running after ten keys"
    wtype -s 500 x
  done
  await_end "$program_pid" "$exit_seconds" || fail "still running $exit_seconds s after a key"
  [ "$ended_code" -eq 0 ] || fail "after a key: exit code $ended_code, not 0"
  echo "a key ended the screensaver ($((10 - tries)) typed)"
  [ ! -s "$work/program.stdout" ] || fail "stdout: $(head -n 3 "$work/program.stdout")"
  [ ! -s "$work/program.stderr" ] || fail "stderr: $(head -n 3 "$work/program.stderr")"
  kill -0 "$wallpaper_pid" || fail "the wallpaper ended with the screensaver"
  kill -INT "$wallpaper_pid"
  await_end "$wallpaper_pid" "$exit_seconds" || fail "the wallpaper runs on after SIGINT"
  [ "$ended_code" -eq 0 ] || fail "the wallpaper after SIGINT: exit code $ended_code"
  [ -s "$work/wallpaper.raw" ] || fail "the wallpaper played nothing with --sound"
  [ ! -e "$work/screensaver.raw" ] || fail "the screensaver opened the sound without --sound"
}

# The top-level X windows, one id a line, sorted.
x_windows() {
  xwininfo -root -children | awk '/^ +0x/ { print $1 }' | sort
}

# Outputs that come and go under a running wallpaper, on sway's X11 backend (its headless
# outputs cannot be removed): one added gets a surface with the arc, one whose X window is
# closed loses its surface, twice over, and the first output draws on throughout.
case_outputs() {
  start_private_display 1400x600
  copy_data
  # The close below is a WM_DELETE_WINDOW message, which sway's X11 outputs heed only when
  # the atoms exist on the server before it starts.
  xprop -root -f WM_PROTOCOLS 32a -set WM_PROTOCOLS WM_DELETE_WINDOW ||
    fail "could not make the WM_PROTOCOLS and WM_DELETE_WINDOW atoms"
  start_sway kestrune-0 x11 <<<'output X11-1 mode 480x360'
  start_layer_program --verbose
  await_line '^kestrune-wayland: X11-1: [0-9]+x[0-9]+ pixels' 1
  await_arc X11-1 first
  local round name window before
  for round in 1 2; do
    # Its X window is the one that was not there before (sway's have no names here).
    before=$(x_windows)
    sway_do create_output
    name=X11-$((round + 1))
    # Small, as the first: its pictures are read pixel by pixel.
    sway_do output "$name" mode 480x360
    await_line "^kestrune-wayland: $name: [0-9]+x[0-9]+ pixels" 1
    await_arc "$name" "added-$round"
    window=$(comm -13 <(echo "$before") <(x_windows) | head -n 1)
    [ -n "$window" ] || fail "no X window for $name"
    "$X11_PROBE" close "$window" || fail "could not close $name's X window"
    await_line "^kestrune-wayland: $name: gone$" 1
    swaymsg -t get_outputs | jq -e ".[] | select(.name == \"$name\")" >/dev/null &&
      fail "sway still has $name"
    rate_after X11-1 1 >/dev/null
    await_arc X11-1 "after-$round"
    echo "round $round: $name added, drawn and removed"
  done
  kill -TERM "$program_pid"
  await_end "$program_pid" "$exit_seconds" || fail "still running after SIGTERM"
  [ "$ended_code" -eq 0 ] || fail "SIGTERM: exit code $ended_code, not 0"
}

# The compositor ends (SIGTERM, as at a logout, and SIGKILL, as in a crash) under the running
# wallpaper, 8 times, four at a time: each time the program is gone soon after, with exit code
# 1 and one line. The times taken are printed; the limit is generous, for a loaded machine.
end_compositor_once() {
  local run=$1 signal=$2
  start_sway "kestrune-$run" headless <<<'output HEADLESS-1 mode 320x240'
  program_stderr="$work/program-$run.stderr"
  (cd "$work/data" && exec "$KESTRUNE_WAYLAND") >"$program_stderr" 2>&1 &
  local pid=$!
  started_pids+=("$pid")
  sleep 1
  kill -0 "$pid" 2>/dev/null || {
    echo "run $run: ended before its compositor: $(cat "$program_stderr")"
    return 1
  }
  kill "-$signal" "$sway_pid"
  if ! await_end "$pid" "$exit_seconds"; then
    echo "run $run ($signal): still running $exit_seconds s after the compositor ended"
    return 1
  fi
  lost_connection_verdict "run $run ($signal)" kestrune-wayland "$(cat "$program_stderr")"
}
case_compositor_end() {
  copy_data
  local batch run failed=0 pids=()
  for batch in 0 4; do
    pids=()
    for run in $((batch + 1)) $((batch + 2)) $((batch + 3)) $((batch + 4)); do
      local signal=TERM
      [ $((run % 2)) -eq 0 ] && signal=KILL
      end_compositor_once "$run" "$signal" >"$work/run-$run.txt" 2>&1 &
      pids+=($!)
    done
    for run in "${pids[@]}"; do
      wait "$run" || failed=1
    done
  done
  cat "$work"/run-*.txt
  [ "$failed" -eq 0 ] || fail "the program did not end as it must after its compositor's end"
}

exit_seconds=${E2E_EXIT_SECONDS:-5}
picture_seconds=30
"case_$case_arg"
echo "PASS (layer_shell.$case_arg)"
