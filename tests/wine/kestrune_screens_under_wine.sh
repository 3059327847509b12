#!/usr/bin/env bash
# Runs kestrune.scr and kestrune.exe under Wine on screens unlike the test display: two
# monitors, and a display scaled to 200 %. Each scenario has an X server and a Wine prefix of
# its own, since Wine's desktop process reads the monitors and each process the scale when they
# start, and the shared prefix's desktop already runs on the shared display.
#
#   kestrune_screens_under_wine.sh SCENARIO WINE KESTRUNE_SCR KESTRUNE_EXE DATA_DIR SCREEN_PROBE
#
# Scenarios:
#   monitors  one 1600 x 600 X screen split by RandR into two 800 x 600 monitors, which Wine reads
#             through Xinerama (UseXRandR=N): the primary on the right, the second one left of
#             it, so that the virtual screen starts left of the primary's origin, at -800. The
#             probe sees them so; /s covers both (one window over the whole X screen, the effect
#             on each half of a screenshot of it, not the root window's black and white weave);
#             a move on the second monitor ends it; started again, another window taking the
#             activation ends it
#   scaled    LogPixels 192 (HKCU\Control Panel\Desktop, which Wine 8 reads as the system's
#             scale): kestrune.exe's window is 1280 x 960, twice the 640 x 480 of 96 DPI, and
#             the X window it draws in is its client area, pixel for pixel
#
# KESTRUNE_SCREENS_KEEP names a directory to keep the screenshots in.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=wine_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_helpers.sh"

screensaver=$3
program=$4
data_dir=$5
probe=$6
fail_label=$scenario

# The prefix's own server ends with every process it still has; the screenshots are kept when
# asked for.
end_prefix_and_keep() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
  if [ -n "${KESTRUNE_SCREENS_KEEP:-}" ]; then
    mkdir -p "$KESTRUNE_SCREENS_KEEP"
    cp "$work"/*.png "$KESTRUNE_SCREENS_KEEP/" 2>/dev/null
  fi
}
cleanup_hook=end_prefix_and_keep
begin_wine_work

# A fresh prefix with the registry values given as "KEY|NAME|TYPE|DATA". Its server is ended
# after, so that the desktop process starts again and reads them, then started again to stay
# for the whole scenario: a start that meets a server on its way out ends at once. The desktop
# and the services start here, with their output going nowhere, so that they hold no pipe of
# the test open.
own_prefix() {
  export WINEPREFIX=$work/prefix WINEDEBUG=-all
  local started=$SECONDS
  wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
  local entry key name type data
  for entry in "$@"; do
    IFS='|' read -r key name type data <<<"$entry"
    "$wine" reg add "$key" /v "$name" /t "$type" /d "$data" /f >/dev/null 2>&1 ||
      fail "cannot set $key\\$name"
  done
  wineserver -k
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1
  "$wine" wineboot </dev/null >/dev/null 2>&1
  echo "prefix made in $((SECONDS - started)) s"
}

# The program FILE as NAME, and the data files, in a folder of its own, the current one.
install_program() {
  mkdir -p "$work/installed"
  cp "$1" "$work/installed/$2"
  copy_data_files "$data_dir" "$work/installed"
  cd "$work/installed" || fail "no folder for the program"
}

geometry_of() {
  # Without an id xwininfo would wait for a click.
  [ -n "$1" ] || return 1
  xwininfo -id "$1" | sed -nE 's/^ *-geometry ([0-9x+-]+).*/\1/p'
}

# The share of a region's pixels that are neither black nor white: the X root window's weave
# has only those two, the effect's picture (the floor, the horns, the arc's glow) mostly not.
drawn_share() {
  convert "$1" -crop "$2" +repage -sample 50% \
    -fx '((r > 0.03 && r < 0.97) || (g > 0.03 && g < 0.97) || (b > 0.03 && b < 0.97)) ? 1 : 0' \
    -format '%[fx:round(mean*100)]' info:
}


case "$scenario" in
monitors)
  private_display 1600x600
  # The monitor with the screen's output comes first in Xinerama's list, and Wine takes the
  # first as the primary, at the origin of the desktop.
  xrandr --setmonitor kestrune-primary 800/211x600/158+800+0 screen >/dev/null ||
    fail "this X server cannot split its screen into monitors (RandR 1.5)"
  xrandr --setmonitor kestrune-second 800/211x600/158+0+0 none >/dev/null ||
    fail "no second monitor"
  own_prefix 'HKCU\Software\Wine\X11 Driver|UseXRandR|REG_SZ|N'
  "$wine" "$probe" monitors | tr -d '\r' >"$work/monitors"
  cat "$work/monitors"
  [ "$(head -n 1 "$work/monitors")" = "monitors 2" ] || fail "Wine does not see two monitors"
  grep -qx 'monitor 800x600+0+0' "$work/monitors" || fail "no primary monitor at the origin"
  grep -qx 'monitor 800x600-800+0' "$work/monitors" || fail "no monitor left of the primary"
  grep -qx 'virtual 1600x600-800+0' "$work/monitors" ||
    fail "the virtual screen is not 1600 x 600 from -800"
  install_program "$screensaver" kestrune.scr

  # Covering both, and a move on the second monitor (the left half of the X screen) ends it. The
  # pointer starts there; a jolt of 2 pixels leaves it running.
  xdotool mousemove 400 300
  start_wine kestrune.scr /s
  window=$(wait_for_window '^Kestrune   -=\[ FPS:[0-9]+ \]=-$') || fail "$window"
  geometry=$(geometry_of "$window")
  [ "$geometry" = 1600x600+0+0 ] || fail "the window is $geometry, the X screen 1600x600+0+0"
  sleep 1
  import -window root "$work/monitors.png" || fail "no screenshot"
  left=$(drawn_share "$work/monitors.png" 800x600+0+0)
  right=$(drawn_share "$work/monitors.png" 800x600+800+0)
  echo "share of drawn pixels: second monitor (left) $left %, primary (right) $right %"
  [ "$left" -ge 20 ] || fail "the second monitor shows the desktop ($left % drawn)"
  [ "$right" -ge 20 ] || fail "the primary monitor shows the desktop ($right % drawn)"
  xdotool mousemove 402 300
  sleep 2
  kill -0 "$wine_pid" 2>/dev/null || fail "a move of 2 pixels ended it"
  xdotool mousemove 200 450
  expect_exit 0 10 "a move on the second monitor"

  # Another window takes the activation: the probe's, which the screensaver covers, given the
  # keyboard focus as a click or a window coming up would.
  "$wine" "$probe" taker 60 >"$work/taker" 2>&1 &
  taker_pid=$!
  taker=$(timeout 60 xdotool search --sync --name '^Kestrune focus taker$' 2>/dev/null |
    head -n 1)
  [ -n "$taker" ] || fail "the probe's window did not come up"
  start_wine kestrune.scr /s
  window=$(wait_for_window '^Kestrune   -=\[ FPS:[0-9]+ \]=-$') || fail "$window"
  sleep 1
  kill -0 "$wine_pid" 2>/dev/null || fail "it ended before anything took the activation"
  hold_focus "$window" || fail "the screensaver did not get the keyboard focus"
  sleep 1
  kill -0 "$wine_pid" 2>/dev/null || fail "it ended while it held the activation"
  xdotool windowfocus "$taker"
  expect_exit 0 10 "the loss of the activation"
  kill "$taker_pid" 2>/dev/null
  wait "$taker_pid" 2>/dev/null
  ;;
scaled)
  private_display 1600x1200
  own_prefix 'HKCU\Control Panel\Desktop|LogPixels|REG_DWORD|192'
  install_program "$program" kestrune.exe
  start_wine kestrune.exe
  window=$(wait_for_window '^Kestrune   -=\[ FPS:[0-9]+ \]=-$') || fail "$window"
  "$wine" "$probe" window Kestrune | tr -d '\r' >"$work/window"
  cat "$work/window"
  outer=$(sed -nE 's/^window ([0-9]+x[0-9]+).*/\1/p' "$work/window")
  client=$(sed -nE 's/^client ([0-9]+x[0-9]+)$/\1/p' "$work/window")
  [ "$outer" = 1280x960 ] || fail "the window is $outer at 192 DPI, expected 1280x960"
  geometry=$(geometry_of "$window")
  echo "the X window: $geometry"
  [ "${geometry%%+*}" = "$client" ] ||
    fail "the X window is ${geometry%%+*}, the client area $client: not drawn pixel for pixel"
  sleep 1
  import -window "$window" "$work/scaled.png" || fail "no screenshot"
  count=$(violet_pixels "$work/scaled.png" 50%)
  [ "$count" -ge 400 ] || fail "only $count violet pixels: no arc on the window"
  hold_focus "$window" || fail "cannot give the window the keyboard focus"
  xdotool key alt+F4
  expect_exit 0 15 "Alt+F4"
  ;;
*)
  fail "unknown scenario '$scenario'"
  ;;
esac
echo "PASS: $scenario"
