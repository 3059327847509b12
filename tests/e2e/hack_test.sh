#!/usr/bin/env bash
# End-to-end tests of the screensaver hack: kestrune-hack drawing into a window another client
# made, as the screensaver daemon makes one, into the root window and into a window of its own;
# its size followed, its end by SIGTERM and SIGINT and on the window's end, its clock across a
# stop, its frame cap by CPU time, its frame-rate display, its configuration file against its
# options, and the real daemon launching it, from a list of its own and from the list that
# --add-to-list made.
#
#   hack_test.sh CASE
#
# Each case runs on an X server of its own (start_private_display), so they run side by side
# and take no lock. The helpers and the environment are the e2e cases' own
# (tests/support/test_helpers.sh), with KESTRUNE_HACK and KESTRUNE_HACK_CONFIG from CMake.
# Exit: 0 passed, 1 failed, 77 skipped.
set -uo pipefail

case_arg=$1
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
e2e_begin "hack.$case_arg"

host_pid=""
host_in=""
daemon_pid=""
prefix=""
as_user=()
# The hack ends soon after the window's end or SIGTERM (it watches the connection between
# frames). The limit is the window program's own, 5 s: one second was met in most runs but not
# in one CI run with every test running side by side, where the end's teardown waited for a
# core. A hack that misses the end never stops, which any limit shows. The sanitizer build's
# leak check at exit takes longer, and it sets a longer limit.
exit_seconds=${E2E_EXIT_SECONDS:-5}
stop_all() {
  [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null
  [ -n "$host_in" ] && exec {host_in}>&-
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  stop_private_x
}
extra_cleanup=stop_all

# Makes a window of SIZE the way the daemon would (x11_probe host; "single" for a visual the
# hack cannot draw into as it is) and leaves its id in window.
start_host() {
  mkfifo "$work/host.in"
  "$X11_PROBE" host "$@" <"$work/host.in" >"$work/host.out" 2>&1 &
  host_pid=$!
  exec {host_in}>"$work/host.in"
  await_host_line '^window ' || fail "the host window did not appear: $(cat "$work/host.out")"
  window=$(sed -n 's/^window //p' "$work/host.out")
}
await_host_line() {
  local tries=100
  until grep -qE "$1" "$work/host.out"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}
# Resizes the host window to W H and waits until the server has done it.
resize_host() {
  echo "size $1 $2" >&"$host_in"
  await_host_line "^size $1 $2\$" || fail "the host window did not take the size $1x$2"
}

# Starts the hack with ARGS from a folder without data files (it must find its own), its
# environment from hack_env; stderr goes to $work/stderr.
hack_env=()
start_hack() {
  # Emptied here, not by the background shell's redirection: that one may come after a caller
  # has already read the previous run's output as this run's.
  : >"$work/stdout"
  : >"$work/stderr"
  (cd "$work" && exec env "${hack_env[@]}" "$KESTRUNE_HACK" "$@") \
    >>"$work/stdout" 2>>"$work/stderr" &
  program_pid=$!
}

# Waits up to SECONDS for the hack to end and expects exit code CODE: 0 (the default) after
# its window's end, 128 + the signal's number when a signal ended it, as bash's wait reports a
# process killed by a signal (143 for SIGTERM).
expect_end() {
  local seconds=$1 what=$2 expected=${3:-0} tries=$(($1 * 20)) code
  while kill -0 "$program_pid" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$what: still running after $seconds s"
    sleep 0.05
  done
  wait "$program_pid"
  code=$?
  program_pid=""
  [ "$code" -eq "$expected" ] || fail "$what: exit code $code, not $expected"
}

# The children the hack made inside the host window, one "WxH" a line.
children_of_host() {
  xwininfo -children -id "$window" | grep -E '^ +0x' | grep -oE '[0-9]+x[0-9]+\+' | tr -d +
}

# The daemon's way: --root with XSCREENSAVER_WINDOW in hex. The window's visual suits GL, so the
# hack draws into it directly; it follows a resize, and the window's end ends it at once.
case_daemon_window() {
  start_private_display 1024x768
  start_host 640x480
  hack_env=(XSCREENSAVER_WINDOW="$window")
  start_hack --root
  await_picture first "in the host window" shows_arc 640 480
  echo "host window: $picture_verdict (picture $picture_tries)"
  # Started in a folder without data, a built hack reads the source tree's data folder.
  [ "$(readlink "/proc/$program_pid/cwd")" = "$(realpath "$KESTRUNE_DATA_DIR")" ] ||
    fail "the hack runs in $(readlink "/proc/$program_pid/cwd"), not in $KESTRUNE_DATA_DIR"
  [ -z "$(children_of_host)" ] || fail "the hack made a child in a window it can draw into"
  resize_host 800 600
  await_picture resized "after the resize" shows_arc 800 600
  echo "resized: $picture_verdict (picture $picture_tries)"
  echo destroy >&"$host_in"
  await_host_line '^destroyed$' || fail "the host window was not destroyed"
  expect_end "$exit_seconds" "after the window's end"
  [ ! -s "$work/stderr" ] || fail "stderr: $(head -n 3 "$work/stderr")"
}

# With the trace on, the X errors the hack lets pass are each traced by name rather than
# swallowed without a word: here the one of a window that is not there, before its one line.
case_x_errors_traced() {
  start_private_display 800x600
  local code
  KESTRUNE_HACK_VERBOSE=1 "$KESTRUNE_HACK" -window-id 0x1fffffff >/dev/null 2>"$work/stderr"
  code=$?
  [ "$code" -eq 1 ] || fail "a window that is not there: exit code $code, $(cat "$work/stderr")"
  grep -E '^X error: BadWindow .*\(request [0-9]+\.[0-9]+, resource 0x1fffffff\)$' \
    "$work/stderr" || fail "no X error traced: $(cat "$work/stderr")"
  [ "$(tail -n 1 "$work/stderr")" = "kestrune-hack: there is no window 0x1fffffff" ] ||
    fail "the failure's line is not the last: $(cat "$work/stderr")"
}

# A window whose visual has no double buffer, given by decimal id and a single dash: the hack
# draws in a child of the window's size and keeps it at that size; SIGTERM ends it at once, by
# the signal.
case_child_window() {
  start_private_display 1024x768
  start_host 400x300 single
  start_hack -window-id "$((window))"
  await_picture first "in the single-buffered window" shows_arc 400 300
  echo "through a child: $picture_verdict (picture $picture_tries)"
  [ "$(children_of_host)" = 400x300 ] || fail "the children are '$(children_of_host)', not one of 400x300"
  resize_host 600 450
  local tries=40
  until [ "$(children_of_host)" = 600x450 ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the child did not follow the resize: '$(children_of_host)'"
    sleep 0.05
  done
  await_picture resized "after the resize" shows_arc 600 450
  kill -TERM "$program_pid"
  expect_end "$exit_seconds" "after SIGTERM" 143
}

# --root without XSCREENSAVER_WINDOW: the root window; --fps with KESTRUNE_HACK_VERBOSE reports
# on stderr once a second.
# A window that is not there, given either way, is a start-up failure: one line, exit 1.
case_root() {
  start_private_display 800x600
  local code
  XSCREENSAVER_WINDOW=0x1fffffff "$KESTRUNE_HACK" --root >/dev/null 2>"$work/stderr"
  code=$?
  [ "$code" -eq 1 ] && [ "$(cat "$work/stderr")" = "kestrune-hack: there is no window 0x1fffffff" ] ||
    fail "XSCREENSAVER_WINDOW of no window: exit code $code, $(cat "$work/stderr")"
  "$KESTRUNE_HACK" -window-id 536870911 >/dev/null 2>"$work/stderr"
  code=$?
  [ "$code" -eq 1 ] && [ "$(cat "$work/stderr")" = "kestrune-hack: there is no window 0x1fffffff" ] ||
    fail "--window-id of no window: exit code $code, $(cat "$work/stderr")"
  hack_env=(-u XSCREENSAVER_WINDOW KESTRUNE_HACK_VERBOSE=1)
  start_hack --root --fps
  window=root
  await_picture root "on the root window" shows_arc 800 600
  echo "root: $picture_verdict (picture $picture_tries)"
  local tries=60
  until [ "$(grep -cE '^kestrune-hack: [0-9]+\.[0-9] fps$' "$work/stderr")" -ge 2 ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "--fps: no two rate lines in 3 s: $(cat "$work/stderr")"
    sleep 0.05
  done
  ! grep -vqE '^kestrune-hack: [0-9]+\.[0-9] fps$' "$work/stderr" ||
    fail "--fps: other lines on stderr: $(grep -vE 'fps$' "$work/stderr" | head -n 3)"
  kill -TERM "$program_pid"
  expect_end "$exit_seconds" "after SIGTERM" 143
}

# No option, and --window: a window of its own, which a close request ends.
case_own_window() {
  start_private_display 1024x768
  local args
  for args in "" --window; do
    rm -f "$log"
    # shellcheck disable=SC2086 # no argument at all for the first
    (cd "$work" && exec "$X11_PROBE" run "$log" -- "$KESTRUNE_HACK" $args) \
      >"$work/stdout" 2>"$work/stderr" &
    probe_pid=$!
    await '^window ' 1 15 || fail "'$args': no window of its own appeared"
    window=$(sed -n 's/^window //p' "$log")
    program_pid=$(sed -n 's/^pid //p' "$log")
    await_picture "own${args}" "'$args': in its own window" shows_arc 640 480
    "$X11_PROBE" close "$window"
    await '^(exit|signal) ' 1 5 || fail "'$args': still running 5 s after the close request"
    grep -qx 'exit 0' "$log" || fail "'$args': ended with '$(grep -E '^(exit|signal) ' "$log")'"
    wait "$probe_pid"
    program_pid=""
  done
}

# The CPU time, in clock ticks, the process has used so far.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# -delay 50000 (20 frames a second) uses under half the CPU time of the uncapped run, and so does
# the default 60 Hz pace where the uncapped run draws at least three times that (not so in the
# sanitizer build, say: there the figures are only printed). The three run side by side over the
# same 2 s, so a load on the machine weighs on all of them, each in a small window of its own
# (small, so that software GL draws well above 60 frames a second uncapped, as a card would).
case_delay() {
  start_private_display 1024x768
  local names=(uncapped default slow) args=("--delay 0 --fps" "" "-delay 50000")
  local pids=() index
  mkfifo "$work/hosts.in"
  for index in 0 1 2; do
    "$X11_PROBE" host "320x240+$((index * 340))+0" <"$work/hosts.in" >"$work/host$index.out" 2>&1 &
  done
  # The hosts' stdin, open without commands until the case ends.
  exec {host_in}>"$work/hosts.in"
  for index in 0 1 2; do
    local tries=100
    until grep -q '^window ' "$work/host$index.out"; do
      tries=$((tries - 1))
      [ "$tries" -gt 0 ] || fail "host window $index did not appear"
      sleep 0.05
    done
    # shellcheck disable=SC2086 # the arguments are split on purpose
    XSCREENSAVER_WINDOW=$(sed -n 's/^window //p' "$work/host$index.out") KESTRUNE_HACK_VERBOSE=1 \
      "$KESTRUNE_HACK" --root ${args[$index]} 2>"$work/stderr$index" &
    pids+=($!)
  done
  extra_cleanup="kill ${pids[*]} 2>/dev/null; stop_all"
  for index in 0 1 2; do
    window=$(sed -n 's/^window //p' "$work/host$index.out")
    await_picture "cpu-${names[$index]}" "${names[$index]}" shows_arc 320 240
  done
  local before=() used=() rate
  for index in 0 1 2; do before+=("$(cpu_ticks "${pids[$index]}")"); done
  sleep 2
  for index in 0 1 2; do used+=($(($(cpu_ticks "${pids[$index]}") - before[index]))); done
  rate=$(sed -n 's/^kestrune-hack: \([0-9]*\)\..*/\1/p' "$work/stderr0" | tail -n 1)
  local code
  for index in 0 1 2; do
    kill -TERM "${pids[$index]}"
    wait "${pids[$index]}"
    code=$?
    [ "$code" -eq 143 ] || fail "${names[$index]}: exit code $code after SIGTERM, not 143"
  done
  echo "CPU ticks over 2 s: --delay 0 ${used[0]} (${rate:-?} frames a second), default ${used[1]}, -delay 50000 ${used[2]}"
  [ -n "$rate" ] && [ "${used[0]}" -gt 20 ] || fail "the uncapped run drew too little"
  [ $((used[2] * 2)) -lt "${used[0]}" ] || fail "-delay 50000: ${used[2]} ticks, uncapped ${used[0]}"
  if [ "$rate" -ge 180 ]; then
    [ $((used[1] * 2)) -lt "${used[0]}" ] || fail "the default cap: ${used[1]} ticks, uncapped ${used[0]}"
  else
    echo "the uncapped run drew only $rate frames a second: the default cap is not compared"
  fi
}

# Without --sound nothing is played; with it, the loop goes to SDL's disk driver.
case_sound() {
  start_private_display 800x600
  local args
  for args in "" --sound; do
    rm -f "$work/audio.raw"
    hack_env=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" KESTRUNE_HACK_VERBOSE=1)
    # shellcheck disable=SC2086
    start_hack --root --fps $args
    local tries=100
    until [ "$(grep -c fps "$work/stderr")" -ge 2 ]; do
      tries=$((tries - 1))
      [ "$tries" -gt 0 ] || fail "'$args': no frames"
      sleep 0.05
    done
    kill -TERM "$program_pid"
    expect_end "$exit_seconds" "'$args': after SIGTERM" 143
    if [ -z "$args" ]; then
      [ ! -s "$work/audio.raw" ] || fail "without --sound, $(stat -c %s "$work/audio.raw") bytes were played"
    else
      [ "$(stat -c %s "$work/audio.raw" 2>/dev/null || echo 0)" -gt 10000 ] ||
        fail "--sound: the loop was not played"
    fi
  done
}

# --help lists every option; a bad option or value ends with one line and exit 2, before any
# display is needed; the configuration parses and names only options the hack takes.
case_command_line() {
  local out err code option
  out=$(env -u DISPLAY "$KESTRUNE_HACK" --help 2>"$work/stderr")
  code=$?
  [ "$code" -eq 0 ] && [ ! -s "$work/stderr" ] || fail "--help: exit code $code"
  for option in --root --window-id --window --delay --fps --sound --help; do
    grep -qe "$option" <<<"$out" || fail "--help does not list $option"
  done
  local args named
  while IFS='|' read -r args named; do
    # shellcheck disable=SC2086 # the table's arguments are split on purpose
    env -u DISPLAY timeout 10 "$KESTRUNE_HACK" $args >"$work/stdout" 2>"$work/stderr"
    code=$?
    err=$(cat "$work/stderr")
    [ "$code" -eq 2 ] || fail "'$args': exit code $code, not 2 ($err)"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] && [[ $err == kestrune-hack:* ]] ||
      fail "'$args': not one line of the hack's: $err"
    grep -qF -- "$named" <<<"$err" || fail "'$args': the message does not name $named: $err"
    [ ! -s "$work/stdout" ] || fail "'$args': wrote to stdout"
  done <<'TABLE'
--bogus|unknown option "--bogus" (see --help)
-x|unknown option "-x" (see --help)
stray|unexpected argument "stray" (see --help)
--window-id|--window-id needs a value (see --help)
-delay|-delay needs a value (see --help)
--window-id 0|"0"
--window-id 12ab|12ab
--window-id 0x|0x
--window-id 0xzz|0xzz
--window-id 017x|017x
--window-id 0x40000000|0x40000000
--delay|--delay
--delay -5|-5
--delay 10000001|10000001
--delay 1.5|1.5
--fps=1|--fps takes no value (see --help)
--root=yes|--root
TABLE
  # No display: one line giving the cause, exit 1.
  env -u DISPLAY "$KESTRUNE_HACK" --root >/dev/null 2>"$work/stderr"
  code=$?
  [ "$code" -eq 1 ] && [ "$(cat "$work/stderr")" = "kestrune-hack: cannot open the display (is DISPLAY set?)" ] ||
    fail "no display: exit code $code, $(cat "$work/stderr")"

  command -v xmllint >/dev/null || skip "xmllint is not installed"
  xmllint --noout "$KESTRUNE_HACK_CONFIG" || fail "the configuration does not parse"
  local name command_arg
  name=$(xmllint --xpath 'string(/screensaver/@name)' "$KESTRUNE_HACK_CONFIG")
  command_arg=$(xmllint --xpath 'string(/screensaver/command/@arg)' "$KESTRUNE_HACK_CONFIG")
  [ "$name" = kestrune ] && [ "$command_arg" = --root ] ||
    fail "the configuration names '$name' with '$command_arg'"
  # Every argument a setting can give, with its placeholder filled, is one the hack takes (the
  # parser reads them all before --help ends it); and every option but --help and the window
  # choices has a setting.
  local settings=() arg
  while read -r arg; do
    [ -n "$arg" ] && settings+=("${arg//%/20000}")
  done < <(xmllint --xpath '//@arg | //@arg-set | //@arg-unset' "$KESTRUNE_HACK_CONFIG" |
    sed -E 's/ *arg(-set|-unset)?="([^"]*)"/\2\n/g')
  [ "${#settings[@]}" -ge 3 ] || fail "the configuration has only ${#settings[*]} arguments"
  # shellcheck disable=SC2068 # each setting's words are arguments of their own
  env -u DISPLAY "$KESTRUNE_HACK" ${settings[@]} --help >/dev/null 2>"$work/stderr" ||
    fail "the hack refuses the configuration's arguments (${settings[*]}): $(cat "$work/stderr")"
  for option in --delay --sound --fps; do
    [[ " ${settings[*]} " == *" $option "* ]] || fail "the configuration has no setting for $option"
  done
  echo "configuration arguments: ${settings[*]}"
}

# --fps draws the rate in the lower-left corner of the picture, as the daemon's other hacks do:
# the corner of a picture without it has next to no white pixels, the one with it the text's
# (it is drawn white on a black shadow). The arc still shows over the rest.
case_fps() {
  start_private_display 1024x768
  start_host 640x480
  hack_env=(XSCREENSAVER_WINDOW="$window")
  local corner=200x40+0+440 args plain=() shown
  # Three pictures without it, for the most a spark in the corner makes white.
  start_hack --root
  local index
  for index in 1 2 3; do
    await_picture "plain$index" "without --fps" shows_arc 640 480
    plain+=("$(white_pixels "$work/plain$index.png" "$corner")")
  done
  kill -TERM "$program_pid"
  expect_end "$exit_seconds" "without --fps: after SIGTERM" 143
  start_hack --root --fps
  await_picture fps "with --fps" shows_rate 640 480 "$corner"
  echo "white pixels in the corner: without --fps ${plain[*]}, with it: $picture_verdict"
  for shown in "${plain[@]}"; do
    [ "$shown" -lt 40 ] || fail "without --fps the corner has $shown white pixels"
  done
  [ ! -s "$work/stderr" ] || fail "--fps wrote to stderr: $(head -n 3 "$work/stderr")"
  kill -TERM "$program_pid"
  expect_end "$exit_seconds" "with --fps: after SIGTERM" 143
}
# The number of white pixels in a region (WxH+X+Y).
white_pixels() {
  convert "$1" -crop "$2" +repage -fx '(r > 0.95 && g > 0.95 && b > 0.95) ? 1 : 0' \
    -format '%[fx:round(mean * w * h)]' info:
}
# The picture shows the arc, and the rate's text in CORNER: white pixels, and a rate in it,
# not the placeholder "FPS: -", which is far fewer of them.
shows_rate() {
  local shot=$1 width=$2 height=$3 corner=$4 white
  shows_arc "$shot" "$width" "$height" >/dev/null || { echo "no arc"; return 1; }
  white=$(white_pixels "$shot" "$corner")
  echo "$white"
  [ "$white" -ge 200 ]
}

# Stopped for 3 s (SIGSTOP) and continued, the hack takes the time it stood still out of its
# clock: its first frame after steps by under 0.1 s, as its trace line says. SIGINT then ends it
# by the signal: exit status 130.
case_stop_continue() {
  start_private_display 1024x768
  start_host 320x240
  hack_env=(XSCREENSAVER_WINDOW="$window" KESTRUNE_HACK_VERBOSE=1)
  start_hack --root
  await_picture first "in the host window" shows_arc 320 240
  kill -STOP "$program_pid"
  sleep 3
  kill -CONT "$program_pid"
  local tries=100 line unseen step
  until line=$(grep -m 1 '^Clock resumed: ' "$work/stderr"); do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no 'Clock resumed' line 5 s after SIGCONT: $(cat "$work/stderr")"
    sleep 0.05
  done
  echo "$line"
  unseen=$(sed -n 's/^Clock resumed: \([0-9.]*\) s unseen.*/\1/p' <<<"$line")
  step=$(sed -n 's/.*first step \(-\?[0-9.]*\) s$/\1/p' <<<"$line")
  [ -n "$unseen" ] && [ -n "$step" ] || fail "the trace line does not read: $line"
  above "$unseen" 2.9 || fail "only $unseen s were taken out of a 3 s stop"
  above 0.1 "$step" || fail "the first frame after the stop stepped by $step s"
  await_picture after "after the stop" shows_arc 320 240
  kill -INT "$program_pid"
  expect_end "$exit_seconds" "after SIGINT" 130
}

# Whether a process of the hack in PREFIX is running.
hack_running() {
  pgrep -f "^$1/libexec/xscreensaver/kestrune " >/dev/null
}

# The real daemon: Debian's xscreensaver, as an unprivileged user (it launches no hack as root),
# with a settings file of one hack, no splash, no lock and no fades. -activate blanks the screen
# and launches the hack, which draws the effect over all of it; -deactivate ends it. The hack
# runs from a copy laid out as the package installs it (libexec/xscreensaver/kestrune and
# share/kestrune/), where any user can reach it, and must find its data files there by itself.
case_daemon() {
  command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null ||
    skip "xscreensaver is not installed"
  start_private_display 800x600
  local prefix
  prefix=$(mktemp -d /tmp/kestrune-hack.XXXXXX) || fail "no temporary folder"
  extra_cleanup="stop_daemon; rm -rf '$prefix'; stop_all"
  mkdir -p "$prefix/libexec/xscreensaver" "$prefix/share/kestrune" "$prefix/home"
  cp "$KESTRUNE_HACK" "$prefix/libexec/xscreensaver/kestrune"
  cp "$KESTRUNE_DATA_DIR"/* "$prefix/share/kestrune/"
  printf '%s\n' "mode:		one" "selected:	0" "lock:		False" "splash:		False" \
    "fade:		False" "unfade:		False" "timeout:	1:00:00" "dpmsEnabled:	False" \
    "programs:	\"Kestrune\" $prefix/libexec/xscreensaver/kestrune --root" \
    >"$prefix/home/.xscreensaver"
  chmod -R a+rX "$prefix"
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$prefix/home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  (cd "$prefix/home" && exec "${as_user[@]}" env HOME="$prefix/home" xscreensaver -no-splash) \
    >"$work/daemon.log" 2>&1 &
  daemon_pid=$!
  await_daemon
  hack_running "$prefix" && fail "the hack runs before -activate"
  xscreensaver-command -activate >/dev/null 2>&1 || fail "xscreensaver-command -activate failed"
  window=root
  await_picture daemon "the blanked screen" shows_arc 800 600
  echo "blanked: $picture_verdict (picture $picture_tries)"
  local hack_pid
  hack_pid=$(pgrep -f "^$prefix/libexec/xscreensaver/kestrune ") ||
    fail "no process of the hack while the screen shows the arc"
  # The core reads its files by bare name from the folder the hack entered.
  [ "$(readlink "/proc/$hack_pid/cwd")" = "$prefix/share/kestrune" ] ||
    fail "the hack runs in $(readlink "/proc/$hack_pid/cwd"), not in the installed data folder"
  xscreensaver-command -deactivate >/dev/null 2>&1 || fail "xscreensaver-command -deactivate failed"
  tries=$((exit_seconds * 20 + 80))
  while hack_running "$prefix"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the hack still runs $((exit_seconds + 4)) s after -deactivate"
    sleep 0.05
  done
  ! grep -qE '^kestrune(-hack)?: |Sanitizer' "$work/daemon.log" ||
    fail "the hack complained: $(grep -E '^kestrune(-hack)?: |Sanitizer' "$work/daemon.log" | head -n 3)"
}
# --add-to-list as a user would run it, with the real daemon as an unprivileged user and a
# fresh HOME. Without ~/.xscreensaver it writes the daemon's default list and the hack once;
# run again it changes nothing; -select of its entry shows the arc. Then, with a file of the
# user's own (other settings, two hacks, mode one with the third selected), it keeps every line
# and appends the hack, so "selected: 2" now picks it and -activate shows it; the old file is
# the backup, byte for byte.
case_add_to_list() {
  command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null ||
    skip "xscreensaver is not installed"
  local defaults=/etc/X11/app-defaults/XScreenSaver
  [ -f "$defaults" ] || skip "no $defaults"
  start_private_display 800x600
  prefix=$(mktemp -d /tmp/kestrune-hack.XXXXXX) || fail "no temporary folder"
  extra_cleanup="stop_daemon; rm -rf '$prefix'; stop_all"
  install_like_package
  local hack=$prefix/libexec/xscreensaver/kestrune home=$prefix/home
  local init=$home/.xscreensaver output

  output=$(as_user_run "$hack" --add-to-list) || fail "--add-to-list failed: $output"
  echo "$output"
  [ -f "$init" ] || fail "--add-to-list wrote no $init"
  [ ! -e "$init.bak" ] || fail "a backup of a file that was not there"
  local stock listed
  stock=$(list_entries "$defaults" '*programs')
  listed=$(list_entries "$init" programs)
  [ "$(grep -c . <<<"$stock")" -ge 20 ] || fail "the daemon's default list has only $(grep -c . <<<"$stock") entries"
  [ "$(grep -vF "$hack" <<<"$listed")" = "$stock" ] ||
    fail "the list is not the daemon's default list and the hack: $(diff <(echo "$stock") <(grep -vF "$hack" <<<"$listed") | head -n 5)"
  [ "$(grep -cF "$hack" <<<"$listed")" -eq 1 ] || fail "the hack is in the list $(grep -cF "$hack" <<<"$listed") times"
  cp "$init" "$work/first"
  output=$(as_user_run "$hack" --add-to-list) || fail "the second --add-to-list failed: $output"
  echo "$output"
  cmp -s "$init" "$work/first" || fail "the second run changed the file"
  [ ! -e "$init.bak" ] || fail "the second run made a backup"

  local number
  number=$(grep -nF "$hack" <<<"$listed" | cut -d: -f1)
  start_daemon_as_user
  xscreensaver-command -select "$number" >/dev/null 2>&1 || fail "xscreensaver-command -select $number failed"
  window=root
  picture_seconds=20
  await_picture selected "the hack selected from the default list" shows_arc 800 600
  echo "selected ($number of $(grep -c . <<<"$listed")): $picture_verdict (picture $picture_tries)"
  hack_running "$prefix" || fail "the arc shows, but no process of the hack runs"
  stop_daemon
  await_hack_end

  # A file of the user's own.
  printf '%s\n' "# my settings" "mode:		one" "selected:	2" "lock:		False" \
    "splash:		False" "fade:		False" "unfade:		False" "timeout:	1:00:00" \
    "dpmsEnabled:	False" "programs:							      \\" \
    "				maze --root				    \\n\\" \
    "- GL: 				superquadrics --root			    \\n\\" \
    "" "pointerHysteresis:	10" >"$work/own"
  cp "$work/own" "$init"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$init"
  output=$(as_user_run "$hack" --add-to-list) || fail "--add-to-list on the user's file failed: $output"
  echo "$output"
  cmp -s "$init.bak" "$work/own" || fail "the backup is not the old file"
  listed=$(list_entries "$init" programs)
  [ "$listed" = "maze --root
- GL: superquadrics --root
GL: \"Kestrune\" $hack --root" ] || fail "the user's list became: $listed"
  # Every line of the old file is there, in its order, and one more: the hack's.
  diff "$work/own" "$init" >"$work/changes"
  [ "$(grep -c '^<' "$work/changes")" -eq 0 ] && [ "$(grep -c '^>' "$work/changes")" -eq 1 ] ||
    fail "more than one line changed: $(cat "$work/changes")"
  cp "$init" "$work/second"
  as_user_run "$hack" --add-to-list >/dev/null || fail "the third --add-to-list failed"
  cmp -s "$init" "$work/second" || fail "a run on a file that has the hack changed it"

  start_daemon_as_user
  xscreensaver-command -activate >/dev/null 2>&1 || fail "xscreensaver-command -activate failed"
  await_picture activated "the selected hack from the user's list" shows_arc 800 600
  echo "activated: $picture_verdict (picture $picture_tries)"
  hack_running "$prefix" || fail "the arc shows, but no process of the hack runs"
  xscreensaver-command -deactivate >/dev/null 2>&1 || fail "xscreensaver-command -deactivate failed"
  await_hack_end
  ! grep -qE '^kestrune(-hack)?: |Sanitizer' "$work/daemon.log" ||
    fail "the hack complained: $(grep -E '^kestrune(-hack)?: |Sanitizer' "$work/daemon.log" | head -n 3)"
}
# The copy of the hack laid out as the package installs it, in $prefix, where any user can
# reach it, and an empty home for the user.
install_like_package() {
  mkdir -p "$prefix/libexec/xscreensaver" "$prefix/share/kestrune" "$prefix/home"
  cp "$KESTRUNE_HACK" "$prefix/libexec/xscreensaver/kestrune"
  cp "$KESTRUNE_DATA_DIR"/* "$prefix/share/kestrune/"
  chmod -R a+rX "$prefix"
  as_user=(env HOME="$prefix/home")
  if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$prefix/home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$prefix/home")
  fi
}
# Runs a command as the unprivileged user, in the home.
as_user_run() {
  (cd "$prefix/home" && exec "${as_user[@]}" "$@") 2>&1
}
# Waits until the daemon just started answers.
await_daemon() {
  local tries=200
  until xscreensaver-command -version >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the daemon did not answer: $(tail -n 5 "$work/daemon.log")"
    sleep 0.05
  done
}
# The daemon as the user, started afresh, once it answers.
start_daemon_as_user() {
  (cd "$prefix/home" && exec "${as_user[@]}" xscreensaver -no-splash) >>"$work/daemon.log" 2>&1 &
  daemon_pid=$!
  await_daemon
}
await_hack_end() {
  local tries=$((exit_seconds * 20 + 80))
  while hack_running "$prefix"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the hack still runs $((exit_seconds + 4)) s after the end of the blanking"
    sleep 0.05
  done
}
# The entries of the programs resource KEY in FILE, one a line, blanks squeezed, without the
# empty ones.
list_entries() {
  awk -v key="$2" '
    {
      if (!inside) {
        if (index($0, key ":") != 1) next
        inside = 1
        line = substr($0, length(key) + 2)
      } else {
        line = $0
      }
      more = sub(/\\$/, "", line)
      value = value line
      if (!more) exit
    }
    END {
      n = split(value, parts, /\\n/)
      for (i = 1; i <= n; i++) {
        gsub(/[ \t]+/, " ", parts[i]); sub(/^ /, "", parts[i]); sub(/ $/, "", parts[i])
        if (parts[i] != "") print parts[i]
      }
    }
  ' "$1"
}
stop_daemon() {
  [ -n "$daemon_pid" ] || return 0
  kill "$daemon_pid" 2>/dev/null
  wait "$daemon_pid" 2>/dev/null
  daemon_pid=""
}

"case_$case_arg"
echo "PASS (hack.$case_arg)"
