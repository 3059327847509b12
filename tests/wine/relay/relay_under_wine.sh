#!/usr/bin/env bash
# Runs the real kestrune.exe under Wine with its calls into USER32, GDI32, OpenGL32 and WinMM
# logged (Wine's relay log, limited to the functions below) and holds the log against the
# rows of expectations.tsv for one scenario (check_relay.awk). The relay sees the program as
# built and shipped, with no test build or shim in between; what it cannot show (structure
# contents, kernel32's calls) comes from Wine's own traces or is not checked.
#
#   relay_under_wine.sh SCENARIO WINE KESTRUNE_EXE DATA_DIR
#
# Scenarios:
#   start    a plain start; the pointer over the window; a close request from another process
#            (taskkill, which posts WM_CLOSE)
#   min      started minimised (start /min); closed by a close request
#   max      started maximised (start /max); closed with Alt+F4
#   keys     S, S, T and two other keys; closed by a close request
#   sizes    on a display of its own with a window manager: minimised, restored, resized
#   no-glx   on a display of its own without GLX: the creation fails, the box comes up and is
#            closed with Return
#
# Relay logs of a GL program grow by megabytes a second, so each scenario runs a few seconds and
# only the lines the checker reads are kept. KESTRUNE_RELAY_KEEP names a directory to keep the
# log and the event list in.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../wine_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../wine_helpers.sh"

program=$3
data_dir=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC2034 # read by fail
fail_label=$scenario

# A scenario that cannot go on ends the program and still shows the rows, whose messages say
# what the log lacks.
log=""
check_what_was_logged() {
  if [ -n "$log" ] && [ -f "$log" ]; then
    end_program
    echo "exit none (ended by the harness)" >>"$log"
    check_log
  fi
}
# shellcheck disable=SC2034 # read by fail
fail_hook=check_what_was_logged

[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is empty)"

# The functions the host calls, by name, and glColor4f, which only the see-through floor of
# textureFlag 1 calls (key T's effect). Wine 8 relays no calls into kernel32 or ntdll: the
# trace line (OutputDebugStringA) is read from Wine's debugstr channel instead, and the
# performance counter's reads are not seen.
relay_functions='LoadCursorA;RegisterClassA;GetDpiForSystem;CreateWindowExA;GetDpiForWindow;SetWindowPos
DestroyWindow;ShowWindow;UpdateWindow
GetDC;GetDeviceCaps;ChoosePixelFormat;SetPixelFormat;DescribePixelFormat
wglCreateContext;wglMakeCurrent;wglDeleteContext;SwapBuffers;glViewport;glColor4f
PeekMessageA;TranslateMessage;DispatchMessageA;InvalidateRect;ValidateRect;BeginPaint;EndPaint
DefWindowProcA;PostQuitMessage;MessageBoxA;PlaySoundA'
relay_functions=$(tr '\n' ';' <<<"$relay_functions" | sed 's/;$//')

# Wine reads the relay list from the prefix's registry when a process starts; without +relay
# in WINEDEBUG the list has no effect, so the other tests of the prefix are not touched.
WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
  /d "$relay_functions" /f >/dev/null 2>&1 || fail "cannot set the relay list in the prefix"

# +relay: the calls; +class, +opengl, +cursor, +debugstr: the class record, the pixel-format
# request, the cursor set over the client area and the trace line; +winmm: the sound's file.
relay_debug=+pid,+relay,+class,+opengl,+cursor,+debugstr,+winmm
# What the checker reads; everything else (every GL call of +opengl, the other processes'
# start-up) is dropped as it comes.
keep='^[0-9a-f]+:[0-9a-f]+:((Call|Ret ) ([a-z0-9_]+\.[A-Za-z]|window proc)|trace:class:NtUserRegisterClassExWOW name=.*->|trace:opengl:wglChoosePixelFormat [0-9A-Fa-f]+ [0-9A-Fa-f]+: size|trace:cursor:NtUserSetCursor|warn:debugstr:OutputDebugStringA|trace:winmm:proc_PlaySound SoundName)'

extra_pids=()
# The program with start.exe's child, and the window manager, end; the log and the events are
# kept when asked for.
end_and_keep() {
  end_program
  local pid
  for pid in "${extra_pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ -n "${KESTRUNE_RELAY_KEEP:-}" ]; then
    mkdir -p "$KESTRUNE_RELAY_KEEP"
    cp "$log" "$KESTRUNE_RELAY_KEEP/$scenario.log" 2>/dev/null
    cp "$work/events" "$KESTRUNE_RELAY_KEEP/$scenario.events" 2>/dev/null
  fi
}
cleanup_hook=end_and_keep
begin_wine_work
log=$work/relay.log

copy_data_files "$data_dir" "$work"
cd "$work" || fail "no work directory"

# Starts wine with ARGS and the relay on; its debug output goes through the filter into the log.
start_program() {
  WINEDEBUG=$relay_debug "$wine" "$@" 2> >(grep --line-buffered -aE "$keep" >"$log") >/dev/null &
  wine_pid=$!
}

# Waits until the log shows COUNT more buffer swaps than now (the frames go on), or with CALL
# given, COUNT more calls of it (a minimised window runs its loop without frames).
await_frames() {
  local count=$1 call=${2:-gdi32.SwapBuffers} before deadline
  before=$(grep -c "Call $call" "$log" 2>/dev/null)
  # The prefix is made before the tests run, so a start takes seconds.
  deadline=$((SECONDS + 40))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(grep -c "Call $call" "$log" 2>/dev/null)" -ge $((before + count)) ] && return 0
    kill -0 "$wine_pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
  done
  fail "no $count more calls of $call within 40 s"
}

# Waits until the log has a line matching PATTERN (grep -E), up to SECONDS.
await_log() {
  local pattern=$1 limit=$2 deadline
  deadline=$((SECONDS + limit))
  while [ $SECONDS -lt $deadline ]; do
    grep -qaE "$pattern" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

window_id() {
  xdotool search --name '^Kestrune' 2>/dev/null | head -n 1
}

# Gives the window the keyboard focus (focus.sh says why it takes more than one try).
focus_window() {
  local window
  window=$(window_id)
  [ -n "$window" ] || fail "no window to focus"
  hold_focus "$window" || fail "cannot give the window the keyboard focus"
}

# Presses KEY and waits until the window procedure has seen its key-down message (by the
# virtual-key code in HEX).
press() {
  local key=$1 code=$2 before
  before=$(grep -c "msg=WM_KEYDOWN,wp=000000$code," "$log")
  focus_window
  xdotool key "$key"
  local deadline=$((SECONDS + 5))
  while [ "$(grep -c "msg=WM_KEYDOWN,wp=000000$code," "$log")" -le "$before" ]; do
    [ $SECONDS -lt $deadline ] || fail "the key-down of $key did not reach the window"
    sleep 0.1
  done
}

# A close request from another process: Wine's taskkill posts WM_CLOSE to the program's
# top-level windows, as the close button's handling does.
close_request() {
  WINEDEBUG=-all "$wine" taskkill /im kestrune.exe >/dev/null 2>&1 || fail "taskkill failed"
}

# Ends the program (under start.exe, start's child) and waits for it.
end_program() {
  [ -n "$wine_pid" ] || return 0
  local child
  for child in $(pgrep -P "$wine_pid"); do
    kill "$child" 2>/dev/null
  done
  kill "$wine_pid" 2>/dev/null
  wait "$wine_pid" 2>/dev/null
  wine_pid=""
  sleep 0.5
}

check_log() {
  awk -v scenario="$scenario" -v events_out="$work/events" -f "$here/check_relay.awk" \
    "$here/expectations.tsv" "$log" "$log" "$log"
}

# Waits for the program's end and adds its exit code to the log as the checker's last event. A
# program that does not end is ended, and the rows say what its log lacks.
await_exit() {
  local deadline=$((SECONDS + 15))
  while kill -0 "$wine_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    sleep 0.1
  done
  if kill -0 "$wine_pid" 2>/dev/null; then
    echo "the program did not end; ending it" >&2
    end_program
    echo "exit none (ended by the harness)" >>"$log"
    return
  fi
  wait "$wine_pid"
  local code=$?
  wine_pid=""
  # The filter may still be writing the last lines.
  sleep 0.5
  echo "exit $code" >>"$log"
}

started=$SECONDS
case "$scenario" in
start)
  start_program "$program"
  await_frames 20
  # Over the client area the default handling sets the class's cursor.
  xdotool mousemove --window "$(window_id)" 200 150
  sleep 0.3
  xdotool mousemove --window "$(window_id)" 220 170
  await_log 'trace:cursor:NtUserSetCursor' 5
  close_request
  await_exit
  ;;
min | max)
  # start.exe passes the show command on in the new process's start-up information.
  start_program start "/$scenario" /wait "Z:${program//\//\\}"
  await_frames 40 user32.PeekMessageA
  if [ "$scenario" = max ]; then
    focus_window
    xdotool key alt+F4
  else
    close_request
  fi
  await_exit
  ;;
keys)
  start_program "$program"
  await_frames 20
  press s 53
  press s 53
  press t 54
  press x 58
  press Escape 1b
  await_frames 5
  close_request
  await_exit
  ;;
sizes)
  # A display of this scenario's own, so that a window manager or a missing GLX changes
  # nothing on the shared one.
  private_display 1024x768
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  extra_pids+=($!)
  tries=400
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the window manager did not start"
    sleep 0.05
  done
  start_program "$program"
  await_frames 20
  window=$(window_id)
  xdotool windowminimize "$window"
  await_log 'msg=WM_SIZE,wp=00000001,' 10 || fail "the window did not minimise"
  sleep 0.5
  xdotool windowactivate "$window" 2>/dev/null
  await_log 'msg=WM_SIZE,wp=00000000,.*' 10 || fail "the window did not come back"
  await_frames 5
  xdotool windowsize "$window" 500 360
  await_log 'msg=WM_SIZE,wp=00000000,lp=016801f4' 10 || fail "the resize did not reach the window"
  await_frames 5
  close_request
  await_exit
  ;;
no-glx)
  private_display 1024x768 -extension GLX
  start_program "$program"
  deadline=$((SECONDS + 30))
  box=""
  while [ -z "$box" ] && [ $SECONDS -lt $deadline ]; do
    kill -0 "$wine_pid" 2>/dev/null || break
    box=$(xdotool search --name '^Fatal Blow$' 2>/dev/null | head -n 1)
    [ -n "$box" ] || sleep 0.2
  done
  [ -n "$box" ] || fail "no box captioned Fatal Blow"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
  xdotool key Return
  await_exit
  ;;
*)
  fail "unknown scenario '$scenario'"
  ;;
esac
echo "$scenario: ran $((SECONDS - started)) s, $(wc -l <"$log") log lines kept"

check_log
