# Sourced by the Wine test scripts of tests/wine and tests/wine/relay: the one failure of
# tests/support/test_helpers.sh, and what they all do around a program under Wine: a work folder
# ended with them, the data files copied beside the program, the wait for a window by its
# caption, the wait for the program's end, a private X server or Wine prefix, and the measures
# taken of a screenshot.
#
# Every Wine script is called as SCRIPT SCENARIO WINE ...: those two words are read here, into
# scenario and wine (the wine command); the script reads the rest. It starts its program with
# start_wine, which keeps the process in wine_pid and its output in work/stdout and work/stderr.
# shellcheck shell=bash
# shellcheck disable=SC2034 # settings read by test_helpers.sh

wine_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$wine_tests/../support/test_helpers.sh"
# shellcheck source-path=SCRIPTDIR source=focus.sh
source "$wine_tests/focus.sh"

# Wine writes its own traces to the same log as the script; a failure goes to stderr beside
# them, as a Windows program's would.
fail_to_stderr=1

scenario=${1:?no scenario}
wine=${2:?no wine command}

# --- The work folder and the end of the script

work=""
wine_pid=""
wine_display_pid=""
# A function the script names here runs first at the end (its own processes, the files it
# keeps from the work folder); then the program is ended, the private X server too, and the
# work folder removed.
cleanup_hook=""

begin_wine_work() {
  work=$(mktemp -d)
  trap wine_cleanup EXIT
}

wine_cleanup() {
  [ -n "$cleanup_hook" ] && "$cleanup_hook"
  if [ -n "$wine_pid" ] && kill -0 "$wine_pid" 2>/dev/null; then
    kill "$wine_pid" 2>/dev/null
    wait "$wine_pid" 2>/dev/null
  fi
  [ -n "$wine_display_pid" ] && end_virtual_display "$wine_display_pid"
  [ -n "$work" ] && rm -rf "$work"
}

# Copies the build's data files (KESTRUNE_DATA_FILES) that DATA_DIR has into FOLDER.
copy_data_files() {
  local from=$1 to=$2 name
  for name in ${KESTRUNE_DATA_FILES:?no list of the data files}; do
    [ -f "$from/$name" ] && cp "$from/$name" "$to/"
  done
}

# Starts wine with ARGS in the background.
start_wine() {
  "$wine" "$@" >"$work/stdout" 2>"$work/stderr" &
  wine_pid=$!
}

# --- Waiting

# Waits up to 90 s (Wine's first start in a prefix is slow) for an X window whose name matches
# PATTERN and prints its id. While wine_pid is set, that process must run on. It is called as
# $(...), where a failure would end only the subshell, so it fails by its status and prints the
# reason instead of the id:
#   window=$(wait_for_window PATTERN) || fail "$window"
wait_for_window() {
  local pattern=$1 deadline=$((SECONDS + 90)) found=""
  while [ -z "$found" ] && [ $SECONDS -lt $deadline ]; do
    if [ -n "$wine_pid" ] && ! kill -0 "$wine_pid" 2>/dev/null; then
      echo "the program ended early: $(tail -n 5 "$work/stderr")"
      return 1
    fi
    found=$(xdotool search --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$found" ] || sleep 0.2
  done
  if [ -z "$found" ]; then
    echo "no window named like '$pattern' within 90 s"
    return 1
  fi
  echo "$found"
}

# Waits up to SECONDS for the program's end and checks its exit code; WHAT, when given, names
# what should have ended it.
expect_exit() {
  local expected=$1 limit=$2 after=${3:+ after $3}
  local deadline=$((SECONDS + limit))
  while kill -0 "$wine_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    sleep 0.1
  done
  kill -0 "$wine_pid" 2>/dev/null && fail "still running $limit s${after:- later}"
  wait "$wine_pid"
  local code=$?
  wine_pid=""
  [ "$code" -eq "$expected" ] || fail "exit code $code$after, expected $expected"
}

# Gives WINDOW the keyboard focus and presses KEY, up to TRIES times, until process PID has
# ended, waiting SECONDS after each: a key sent while Wine's desktop is still settling can miss
# the focus. False when it still runs.
press_until_it_ends() {
  local window=$1 key=$2 pid=$3 tries=$4 seconds=$5 attempt deadline
  for attempt in $(seq "$tries"); do
    hold_focus "$window" || fail "cannot give window $window the keyboard focus"
    xdotool key "$key"
    deadline=$((SECONDS + seconds))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || return 0
    echo "attempt $attempt: still running; focus on $(xdotool getwindowfocus), window $window"
  done
  return 1
}

# Moves the pointer until the screensaver ends: the first move may be the one it takes as the
# pointer's start, the next ends it.
move_until_it_ends() {
  local place
  for place in "642 512" "200 200" "900 700"; do
    kill -0 "$wine_pid" 2>/dev/null || break
    # shellcheck disable=SC2086 # the two coordinates
    xdotool mousemove $place
    sleep 1
  done
}

# The screen cleared and the pointer in its middle before a screensaver starts: X keeps the
# last run's picture on the root window, and a window that has not drawn yet shows it.
clear_screen() {
  xsetroot -solid black
  xdotool mousemove 640 512
}

# The screensaver started on a cleared screen, named WHAT in the report, shows the floor
# textured with the picture from its folder, and a move of the pointer ends it with exit code 0
# once it has decoded its three pictures (Wine's wincodecs trace in work/stderr).
expect_screensaver_with_its_pictures() {
  local what=$1 decoded
  sleep 1
  import -window root "$work/screen.png" || fail "no screenshot of $what"
  expect_textured_floor "$work/screen.png" "$what"
  move_until_it_ends
  expect_exit 0 10
  decoded=$(decoded_pictures)
  [ "$decoded" -eq 3 ] || fail "$what found $decoded of its 3 pictures"
}

# --- A screen and a prefix of a script's own

# An X server of SIZE for this script alone, with the Xvfb options given after it.
private_display() {
  virtual_display_options=("${@:2}")
  start_virtual_display "$1" || fail "no private X server of $1"
  wine_display_pid=$virtual_display_pid
}

# --- Wine's traces

# The PlaySound calls in Wine's winmm trace: name:FLAGS for a file, null:FLAGS for the stop.
play_sound_calls() {
  grep -o 'MULTIMEDIA_PlaySound .*fdwSound=[0-9A-Fa-f]*' "$work/stderr" |
    sed -E 's/.*pszSound=.([0-9A-Fa-f]+).*fdwSound=([0-9A-Fa-f]+)/\1:\2/' |
    sed -E 's/^0+:/null:/; s/^[0-9A-Fa-f]+:/name:/' | tr '\n' ' '
}

# How many pictures the program decoded (Wine's wincodecs trace): a decoder is made from a
# file's stream only when the file opened.
decoded_pictures() {
  grep -c 'ImagingFactory_CreateDecoderFromStream' "$work/stderr"
}

# --- Measures of a screenshot

# Pixels of the arc's violet in PICTURE: blue well above green, red above green. With SCALE
# (50%) they are counted on a copy of that size.
violet_pixels() {
  local sample=()
  [ -n "${2:-}" ] && sample=(-sample "$2")
  convert "$1" "${sample[@]}" -fx '(b > 0.3 && b > g + 0.12 && r > g) ? 1 : 0' \
    -format '%[fx:round(mean*w*h)]' info:
}

# Percentages of the lower 30 % of a picture, where the floor is, in its texture's tint (the
# metal is a faintly blue grey: blue a little above red, green between them) and in the even
# grey of the fallback checkerboard, blurred by the filtering (red, green and blue equal).
floor_tints() {
  convert "$1" -sample 50% -gravity south -crop 100%x30%+0+0 +repage \
    -fx '(b - r >= 0.011 && b - r <= 0.08 && g >= r && g <= b && b < 0.7) ? 1 : 0' \
    -format '%[fx:round(mean*100)] ' info:
  convert "$1" -sample 50% -gravity south -crop 100%x30%+0+0 +repage \
    -fx '(r > 0.08 && abs(r - g) < 0.004 && abs(g - b) < 0.004) ? 1 : 0' \
    -format '%[fx:round(mean*100)]' info:
}

# PICTURE shows the floor textured, not the fallback's even grey; WHAT names it in the report.
expect_textured_floor() {
  local metal grey
  read -r metal grey <<<"$(floor_tints "$1")"
  echo "$2: the floor $metal % in the metal's tint, $grey % even grey"
  if [ "$metal" -lt 50 ] || [ "$grey" -gt 20 ]; then
    fail "$2: the floor is not textured ($metal % metal, $grey % even grey)"
  fi
}
