# Sourced by the Wine test scripts.
# shellcheck shell=bash

# Gives WINDOW the keyboard focus and waits until it stays there: there is no window manager,
# and Wine may move the focus while its desktop settles. False after twenty tries.
hold_focus() {
  local window=$1
  for _ in $(seq 20); do
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 0.2
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
  done
  return 1
}
