# Sourced by the scripts that need an X server of their own: run.sh on a machine without a
# display, test.sh for the window tests, the frame-rate and start-up benchmarks, and the e2e
# cases that run on a server of their own.
#
#   start_virtual_display SIZE
#
# Starts Xvfb with a screen of SIZE (WIDTHxHEIGHT) and virtual_display_options, exports DISPLAY
# and leaves the server's process id in virtual_display_pid, once the server answers. Fails when
# no server came up. Ending the server is the caller's.
#
# The server takes its display number itself (-displayfd): binding the number is what claims
# it, and the server writes it to the descriptor once it accepts clients. Looking for a free
# number first and then starting a server on it races with anyone doing the same: the loser's
# server dies on the taken number and the loser goes on with the winner's server.
#
# Where display numbers are shared out between users, VIRTUAL_DISPLAYS=FIRST-LAST keeps the
# server in that range: each try names one of its numbers, and a server whose number is taken
# ends at once, so the next one is tried.
# shellcheck shell=bash
# shellcheck disable=SC2034 # virtual_display_pid is read by the scripts that source this one
virtual_display_pid=""
virtual_display_seconds=10
# More options for the server, such as (-extension GLX) for a display without OpenGL.
virtual_display_options=()

start_virtual_display() {
  local size=$1
  # Without a range the server picks; a try that fails is made again a couple of times.
  local numbers=("" "" "")
  if [ -n "${VIRTUAL_DISPLAYS:-}" ]; then
    local first last span index
    IFS=- read -r first last <<<"$VIRTUAL_DISPLAYS"
    span=$((last - first + 1))
    numbers=()
    # From a point that differs between callers, so that runs side by side meet less often.
    for ((index = 0; index < span; index++)); do
      numbers+=($((first + (index + $$) % span)))
    done
  fi
  local number silent=0 outcome
  for number in "${numbers[@]}"; do
    try_virtual_display "$size" "$number"
    outcome=$?
    [ "$outcome" -eq 0 ] && return 0
    # A server that stays silent costs the whole wait; three of them mean something is wrong
    # with the machine, not with one number.
    if [ "$outcome" -eq 2 ]; then
      silent=$((silent + 1))
      [ "$silent" -lt 3 ] || return 1
    fi
  done
  return 1
}

# One server on NUMBER, or on a number of its choosing when NUMBER is empty. Returns 0 with the
# server up, 1 when it ended by itself before it was ready (its number was taken), 2 when it was
# not ready or did not answer in time; a server that failed is ended and waited for.
try_virtual_display() {
  local size=$1 number=$2 dir pid reader reported="" outcome=0
  dir=$(mktemp -d) || return 2
  mkfifo "$dir/displayfd" || {
    rmdir "$dir"
    return 2
  }
  # -noreset: the server would otherwise reset whenever its last client leaves, and refuse a
  # client that comes during the reset (the first test after the check below, say).
  Xvfb ${number:+":$number"} -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    "${virtual_display_options[@]}" 3>"$dir/displayfd" >/dev/null 2>&1 &
  pid=$!
  # Opening the pipe waits for the server's end of it, which the shell opens before starting
  # the server; once both ends are open the name is not needed.
  exec {reader}<"$dir/displayfd"
  rm -r "$dir"
  # The line comes when the server is ready; the end of the pipe with no line, when it died.
  read -r -t "$virtual_display_seconds" -u "$reader" reported
  case $? in
  0) ;;
  1) outcome=1 ;;
  *) outcome=2 ;;
  esac
  exec {reader}<&-
  if [ "$outcome" -eq 0 ] && [[ $reported =~ ^[0-9]+$ ]] &&
    DISPLAY=":$reported" timeout "$virtual_display_seconds" xdpyinfo >/dev/null 2>&1; then
    virtual_display_pid=$pid
    export DISPLAY=":$reported"
    return 0
  fi
  [ "$outcome" -ne 0 ] || outcome=2
  end_virtual_display "$pid"
  return "$outcome"
}

# Ends the server PID and waits for it. A server stuck before its main loop does not act on
# the terminate signal, so after a few seconds it is killed outright.
end_virtual_display() {
  local pid=$1 tries=100
  kill "$pid" 2>/dev/null
  while [ "$tries" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.05
    tries=$((tries - 1))
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
