#!/usr/bin/env bash
# Runs kestrune.scr under Wine on the X display in DISPLAY, as Windows runs a screensaver, and
# watches it from outside: the X windows, Wine's traces, the registry, the exit code.
#
#   kestrune_scr_under_wine.sh SCENARIO WINE KESTRUNE_SCR DATA_DIR PREVIEW_PARENT_EXE
#
# The screensaver is copied with the data files into a folder of its own and started from
# another, empty one, as Windows starts it from wherever it is installed.
#
# Scenarios:
#   preview       /p HWND with a helper's window of 152 x 112 (the helper's report): a child of
#                 that size, frames swapped onto it at that viewport, at about 60 a second;
#                 the parent's destruction ends it with exit code 0
#   screen-key    /s with the sound setting on: one window covering the screen, the effect on
#                 it with the pictures from the program's own folder, the sound loop played;
#                 a key ends it with 0
#   screen-mouse  /S with the setting off: no sound; a move of 2 pixels leaves it running, one
#                 of 200 ends it with 0
#   settings      no argument: the settings box, with the common controls 6 (the themed
#                 ones); Space ticks the sound and Return stores it in the registry (Sound = 1),
#                 exit code 0
#   bad-argument  /x: a box saying so and nothing drawn; closing it ends with exit code 2
#   unicode-folder
#                 /s installed in a folder with a Cyrillic name (outside every ANSI code page
#                 Wine's default locale has), then in one below it whose path is longer than
#                 MAX_PATH: each time the three pictures decoded and the floor textured on the
#                 screen, not the fallback's even grey; a mouse move ends it with 0
#
# KESTRUNE_SCR_SCREENSHOT=FILE keeps the screen-key scenario's picture of the screen.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=wine_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_helpers.sh"

program=$3
data_dir=$4
preview_parent=$5

[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is empty)"
export WINEDEBUG=-all

begin_wine_work

# Copies the screensaver and its data files into the folder given, which becomes the one it
# runs from.
install_into() {
  mkdir -p "$1" || fail "cannot make $1"
  cp "$program" "$1/kestrune.scr"
  copy_data_files "$data_dir" "$1"
  installed=$1/kestrune.scr
}

mkdir -p "$work/elsewhere"
install_into "$work/installed"
cd "$work/elsewhere" || fail "no work directory"

settings_key='HKCU\Software\Kestrune\Screensaver'

# Only the calls named are traced when WINEDEBUG asks for relay: the swaps and the viewport
# (what is drawn, and at which size), and the message box with its text.
trace_only_drawing_calls() {
  "$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
    /d 'gdi32.SwapBuffers;opengl32.glViewport;user32.MessageBoxA' /f >/dev/null 2>&1 ||
    fail "cannot set Wine's relay list"
}

set_sound_setting() {
  if [ "$1" = none ]; then
    "$wine" reg delete "$settings_key" /f >/dev/null 2>&1
  else
    "$wine" reg add "$settings_key" /v Sound /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
      fail "cannot set the sound setting"
  fi
}

start_program() {
  start_wine "$installed" "$@"
}

# Gives the window the keyboard focus.
focus_window() {
  hold_focus "$1" || fail "cannot give window $1 the keyboard focus"
}

# Waits for the full-screen window, once its caption shows the frame rate, and leaves its id in
# window: it must be the screen's size at the origin.
wait_for_full_screen() {
  window=$(wait_for_window '^Kestrune   -=\[ FPS:[0-9]+ \]=-$') || fail "$window"
  local screen geometry
  screen=$(xdpyinfo | sed -nE 's/^ *dimensions: *([0-9]+x[0-9]+) pixels.*/\1/p')
  geometry=$(xwininfo -id "$window" | sed -nE 's/^ *-geometry ([0-9x+-]+).*/\1/p')
  [ "$geometry" = "$screen+0+0" ] || fail "the window is $geometry, the screen $screen"
}

# Pixels of the arc's violet on the screen.
violet_on_screen() {
  import -window root "$work/screen.png" || fail "no screenshot"
  violet_pixels "$work/screen.png" 50%
}

case "$scenario" in
preview)
  trace_only_drawing_calls
  WINEDEBUG=-all,+relay "$wine" "$preview_parent" "$(winepath -w "$installed")" 152 112 \
    >"$work/report.crlf" 2>"$work/stderr"
  code=$?
  tr -d '\r' <"$work/report.crlf" >"$work/report"
  cat "$work/report"
  [ "$code" -eq 0 ] || fail "the helper failed (exit code $code)"
  grep -qx 'parent 152x112' "$work/report" || fail "the parent's client area is not 152 x 112"
  grep -qx 'child 152x112' "$work/report" || fail "the child does not fill the parent"
  grep -qE '^caption Kestrune   -=\[ FPS:[0-9]+ \]=-$' "$work/report" ||
    fail "the child's caption never showed the frame rate"
  grep -qE '^ended after [0-9]+ ms with exit code 0$' "$work/report" ||
    fail "the screensaver did not end with exit code 0"
  ms=$(sed -nE 's/^ended after ([0-9]+) ms.*/\1/p' "$work/report")
  [ "$ms" -le 5000 ] || fail "the screensaver took $ms ms to end after its parent"
  swaps=$(grep -c ':Call gdi32.SwapBuffers(' "$work/stderr")
  viewports=$(grep ':Call opengl32.glViewport(' "$work/stderr" |
    sed -E 's/.*glViewport\(([^)]*)\).*/\1/' | sort -u | tr '\n' ' ')
  echo "swaps: $swaps; viewports: $viewports"
  # 0x98 x 0x70 is 152 x 112.
  [ "$viewports" = "00000000,00000000,00000098,00000070 " ] ||
    fail "viewports [$viewports], expected only the child's 152 x 112"
  # The helper waits for twenty frames and one more second before it destroys the parent.
  [ "$swaps" -ge 50 ] || fail "only $swaps frames swapped"
  ;;
screen-key)
  set_sound_setting 1
  export WINEDEBUG=-all,trace+winmm,trace+wincodecs
  start_program /s
  wait_for_full_screen
  count=$(violet_on_screen)
  [ "$count" -ge 200 ] || fail "only $count violet pixels: no arc on the screen"
  [ -n "${KESTRUNE_SCR_SCREENSHOT:-}" ] && cp "$work/screen.png" "$KESTRUNE_SCR_SCREENSHOT"
  # One more key is sent if the first did not end it.
  press_until_it_ends "$window" x "$wine_pid" 2 6
  expect_exit 0 1
  calls=$(play_sound_calls)
  [[ $calls == "name:0000000B "* ]] || fail "PlaySound calls '$calls': the loop was not started"
  # The pictures are opened by bare name from the current folder, and a decoder is made from
  # the file's stream only when the file opened: all three, so the program entered its own
  # folder (the one it was started from is empty). PlaySound would find its file beside the
  # program by itself, so the sound tells nothing of this.
  decoded=$(decoded_pictures)
  [ "$decoded" -eq 3 ] || fail "$decoded of the 3 pictures found: not run in the program's folder"
  ;;
screen-mouse)
  set_sound_setting none
  export WINEDEBUG=-all,trace+winmm
  xdotool mousemove 640 512
  start_program /S
  wait_for_full_screen
  # Absolute moves: Wine sees no motion in xdotool's relative ones. Whichever of these comes
  # first gives the start, and the other is 2 pixels from it.
  xdotool mousemove 642 512
  sleep 0.5
  xdotool mousemove 640 514
  # Wine takes about 2 s to end a process once its window is gone.
  sleep 3
  kill -0 "$wine_pid" 2>/dev/null || fail "a move of 2 pixels ended it"
  xdotool mousemove 200 200
  expect_exit 0 10
  calls=$(play_sound_calls)
  [[ $calls != *name:* ]] || fail "PlaySound calls '$calls' with the sound setting missing"
  ;;
settings)
  set_sound_setting none
  # Wine's loader names each DLL it loads, from where.
  export WINEDEBUG=-all,+loaddll
  start_program
  box=$(wait_for_window '^Kestrune Screensaver$') || fail "$box"
  focus_window "$box"
  xdotool key space
  sleep 0.3
  xdotool key Return
  expect_exit 0 10
  stored=$("$wine" reg query "$settings_key" /v Sound 2>/dev/null | tr -d '\r' |
    sed -nE 's/^ *Sound +REG_DWORD +(0x[0-9a-f]+)$/\1/p')
  [ "$stored" = 0x1 ] || fail "Sound is '$stored' in the registry, expected 0x1"
  # The manifest's common controls 6: the box's controls are the themed ones, from the system's
  # side-by-side store, not the old ones of system32.
  grep -qE 'Loaded L".*\\winsxs\\[^"]*microsoft\.windows\.common-controls_6595b64144ccf1df_6\.[^"]*\\comctl32\.dll"' \
    "$work/stderr" || fail "the settings box does not use the common controls 6"
  ;;
bad-argument)
  trace_only_drawing_calls
  export WINEDEBUG=-all,+relay
  start_program /x
  box=$(wait_for_window '^Kestrune Screensaver$') || fail "$box"
  grep -q ':Call user32.MessageBoxA(.*"The screensaver does not understand its command line: \\"/x\\"' \
    "$work/stderr" || fail "the box does not name the bad command line"
  [ -z "$(xdotool search --name '^Kestrune$|FPS' 2>/dev/null)" ] || fail "a window of the effect came up"
  focus_window "$box"
  xdotool key Return
  expect_exit 2 10
  ! grep -q ':Call gdi32.SwapBuffers(' "$work/stderr" || fail "frames were drawn"
  ;;
unicode-folder)
  set_sound_setting none
  export WINEDEBUG=-all,trace+wincodecs
  # The letters have no ANSI name in Wine's default code page (1252), and the long folder's
  # module path is over 400 characters.
  cyrillic=$'\u041a\u0435\u0441\u0442\u0440\u0443\u043d'
  long=$work/$cyrillic
  for part in 1 2 3 4 5 6 7 8; do
    long=$long/${cyrillic}-$part-abcdefghijklmnopqrstuvwxyz-0123456789
  done
  for folder in "$work/$cyrillic" "$long"; do
    install_into "$folder"
    echo "installed in $(winepath -w "$folder" 2>/dev/null | head -c 60)... (${#folder} characters)"
    clear_screen
    start_program /s
    wait_for_full_screen
    expect_screensaver_with_its_pictures "the screensaver in its folder"
  done
  ;;
*)
  fail "unknown scenario '$scenario'"
  ;;
esac
echo "PASS: $scenario"
