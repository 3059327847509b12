#!/usr/bin/env bash
# Runs kestrune.exe under Wine on the X display in DISPLAY and drives it from outside, as a
# user would: reads the caption, takes screenshots, presses keys, closes the window.
#
#   kestrune_under_wine.sh SCENARIO WINE KESTRUNE_EXE DATA_DIR
#
# Scenarios:
#   scene      with the data files: caption "Kestrune", then the frame-rate caption; the arc
#              on screen; Alt+F4 ends it with exit code 0
#   keys       S stops and restarts the sound loop (seen in Wine's winmm trace), also with
#              Shift; Escape does nothing
#   floor-key  T switches the floor to opaque mauve and back to see-through grey
#   no-data    with every data file missing it still renders; the system menu's Close ends it
#              with exit code 0
#   startup-failure
#              (a build of the program whose window class is taken) the box captioned
#              "Fatal Blow" comes up; Return closes it and the program ends with exit code 1
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=wine_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_helpers.sh"

program=$3
data_dir=$4

[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is empty)"
export WINEDEBUG=${KESTRUNE_WINEDEBUG:--all}

begin_wine_work

# The program reads its data files from the current directory.
[ "$scenario" = no-data ] || copy_data_files "$data_dir" "$work"
cd "$work" || fail "no work directory"

window_id() {
  xdotool search --name '^Kestrune' 2>/dev/null | head -n 1
}

fps_pattern='^Kestrune   -=\[ FPS:[0-9]+ \]=-$'

# Polls the caption until it takes the frame-rate form; the names seen go to captions.txt.
# Wine's first start in a prefix can take a while, hence the long limit.
wait_for_fps_caption() {
  local deadline=$((SECONDS + 90))
  local restarted=no
  : >"$work/captions.txt"
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$wine_pid" 2>/dev/null; then
      # A start that meets the previous test's wineserver as it shuts down ends at once;
      # one more start tells that apart from a program that cannot start.
      if [ $restarted = no ] && [ ! -s "$work/captions.txt" ]; then
        echo "the first start ended before its window showed: $(cat "$work/stderr")"
        restarted=yes
        sleep 1
        start_wine "$program"
        continue
      fi
      fail "the program ended early: $(cat "$work/stderr")"
    fi
    local name
    name=$(xdotool search --name '^Kestrune' getwindowname %@ 2>/dev/null | head -n 1)
    if [ -n "$name" ]; then
      echo "$name" >>"$work/captions.txt"
      [[ $name =~ $fps_pattern ]] && return 0
    fi
  done
  fail "no frame-rate caption within 90 s; seen: $(sort -u "$work/captions.txt" | tr '\n' '|')"
}

screenshot() {
  import -window "$(window_id)" "$1" || fail "no screenshot"
}

# Pixels of the opaque floor's mauve, (0.3, 0.25, 0.3) times its texture, and of neutral
# grey, the see-through floor's white times its texture. Counted on a half-size copy.
mauve_pixels() {
  convert "$1" -sample 50% -fx '(r > 0.08 && abs(r - b) < 0.03 && g < r * 0.92 && g > r * 0.7) ? 1 : 0' \
    -format '%[fx:round(mean*w*h)]' info:
}
grey_pixels() {
  convert "$1" -sample 50% -fx '(r > 0.08 && abs(r - g) < 0.02 && abs(g - b) < 0.02) ? 1 : 0' \
    -format '%[fx:round(mean*w*h)]' info:
}

# Gives the window the keyboard focus (focus.sh says why it takes more than one try).
focus_window() {
  hold_focus "$(window_id)" || fail "cannot give the window the keyboard focus"
}

# Presses one key (an xdotool key name) in the focused window.
press() {
  focus_window
  xdotool key "$1"
  sleep 0.5
}

# Sends a close request from the keyboard and checks that the program ends with exit code 0.
# A key sent while Wine's desktop is still settling can miss the focus, so the request is
# repeated, up to three times, while the program runs on.
close_with_keys() {
  local attempt
  for attempt in 1 2 3; do
    local key
    for key in "$@"; do
      press "$key"
    done
    local deadline=$((SECONDS + 5))
    while kill -0 "$wine_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
      sleep 0.1
    done
    if ! kill -0 "$wine_pid" 2>/dev/null; then
      wait "$wine_pid"
      local code=$?
      wine_pid=""
      [ "$code" -eq 0 ] || fail "exit code $code, expected 0"
      [ "$attempt" -eq 1 ] || echo "the close request took $attempt attempts"
      return 0
    fi
    echo "attempt $attempt: still running; focus on $(xdotool getwindowfocus), window $(window_id)"
    xdotool key Escape
  done
  fail "the program did not end after the close request ($*)"
}

expect_running() {
  sleep 1
  kill -0 "$wine_pid" 2>/dev/null || fail "the program ended: $1"
  [ -n "$(window_id)" ] || fail "the window is gone: $1"
}

case "$scenario" in
scene)
  start_wine "$program"
  wait_for_fps_caption
  first=$(head -n 1 "$work/captions.txt")
  [ "$first" = Kestrune ] || fail "first caption '$first', expected 'Kestrune'"
  screenshot "$work/scene.png"
  count=$(violet_pixels "$work/scene.png")
  [ "$count" -ge 200 ] || fail "only $count violet pixels: no arc on screen"
  close_with_keys alt+F4
  ;;
keys)
  # Wine traces every PlaySound call with its flags: 0000000B is SND_ASYNC | SND_NODEFAULT |
  # SND_LOOP (the loop), 00000000 the stop.
  export WINEDEBUG=-all,trace+winmm
  start_wine "$program"
  wait_for_fps_caption
  press Escape
  expect_running "after Escape"
  press s
  press s
  press shift+s
  expect_running "after S"
  calls=$(play_sound_calls)
  [ "$calls" = "name:0000000B null:00000000 name:0000000B null:00000000 " ] ||
    fail "PlaySound calls: '$calls', expected start, stop, start, stop"
  grep -q 'SoundName=L"zintloop.wav"' "$work/stderr" || fail "the loop did not ask for zintloop.wav"
  close_with_keys alt+F4
  ;;
floor-key)
  start_wine "$program"
  wait_for_fps_caption
  screenshot "$work/floor_before.png"
  press t
  screenshot "$work/floor_opaque.png"
  press t
  screenshot "$work/floor_after.png"
  counts=""
  for shot in before opaque after; do
    counts="$counts $(mauve_pixels "$work/floor_$shot.png") $(grey_pixels "$work/floor_$shot.png")"
  done
  echo "mauve and grey pixels: before T, after T, after T again:$counts"
  # The see-through floor is grey; T makes it mauve, and T again grey as before.
  awk -v counts="$counts" 'BEGIN {
    split(counts, c, " ");
    exit !(c[2] > 3 * c[1] && c[3] > 10 * c[1] && c[3] > c[4] && c[6] > 3 * c[5])
  }' || fail "T does not switch the floor between see-through and opaque:$counts"
  close_with_keys alt+F4
  ;;
no-data)
  start_wine "$program"
  wait_for_fps_caption
  screenshot "$work/scene.png"
  count=$(violet_pixels "$work/scene.png")
  [ "$count" -ge 200 ] || fail "only $count violet pixels: no arc on screen"
  # The system menu (Alt+Space) and its Close item.
  close_with_keys alt+space c
  ;;
startup-failure)
  start_wine "$program"
  deadline=$((SECONDS + 90))
  box=""
  while [ -z "$box" ] && [ $SECONDS -lt $deadline ]; do
    kill -0 "$wine_pid" 2>/dev/null || fail "the program ended without its box: $(cat "$work/stderr")"
    box=$(xdotool search --name '^Fatal Blow$' 2>/dev/null | head -n 1)
    [ -n "$box" ] || sleep 0.2
  done
  [ -n "$box" ] || fail "no box captioned Fatal Blow"
  # The box may come up before it can take the focus (a loaded machine: the focus request is
  # refused with BadMatch while the window is not yet viewable), and then the key goes nowhere:
  # Return is given again, to the box, until the program has gone.
  deadline=$((SECONDS + 20))
  while kill -0 "$wine_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null
    xdotool key Return
    for _ in $(seq 20); do
      kill -0 "$wine_pid" 2>/dev/null || break
      sleep 0.1
    done
  done
  kill -0 "$wine_pid" 2>/dev/null && fail "still running after the box was closed"
  wait "$wine_pid"
  code=$?
  wine_pid=""
  [ "$code" -eq 1 ] || fail "exit code $code after the start-up failure, expected 1"
  ;;
*)
  fail "unknown scenario '$scenario'"
  ;;
esac
echo "PASS: $scenario"
