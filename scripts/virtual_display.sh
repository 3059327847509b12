# Sourced by the scripts that need an X server of their own: run.sh on a machine without a
# display, test.sh for the window tests, and the frame-rate and start-up benchmarks.
#
#   start_virtual_display FIRST LAST SIZE
#
# Starts Xvfb on the first free display number from FIRST to LAST, with a screen of SIZE
# (WIDTHxHEIGHT), exports DISPLAY, leaves the server's process id in virtual_display_pid and
# waits until the server answers. Fails when no number is free or the server does not answer.
# Ending the server is the caller's.
virtual_display_pid=""
start_virtual_display() {
  local first=$1 last=$2 size=$3 number
  for number in $(seq "$first" "$last"); do
    if [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; then
      continue
    fi
    # -noreset: the server would otherwise reset whenever its last client leaves, and refuse a
    # client that comes during the reset (the first test after the check below, say).
    Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    virtual_display_pid=$!
    export DISPLAY=":$number"
    local try
    for try in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.05
    done
    return 1
  done
  return 1
}
