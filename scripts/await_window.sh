# Sourced by the scripts that start a program and then need its window: run.sh on a machine
# without a display, the frame-rate and heap benchmarks, and the package checks.
#
#   window=$(await_window_of PID [SEARCH-OPTION...]) || ...
#
# Prints the id of the first window of process PID that xdotool's search finds with the given
# options (--onlyvisible for one that is mapped, --name PATTERN for one by its caption) once
# there is one. Fails when the process ends first or when no window came within
# await_window_seconds: a program that dies at start-up is reported at once, not after the wait.
# shellcheck shell=bash
await_window_seconds=10

await_window_of() {
  local pid=$1 tries found
  shift
  tries=$((await_window_seconds * 20))
  while [ "$tries" -gt 0 ]; do
    found=$(xdotool search --pid "$pid" "$@" 2>/dev/null | head -n 1) || true
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}
