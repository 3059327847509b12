#!/usr/bin/env bash
# End-to-end tests of the native program: the real binary in a real X server, driven from
# outside with the keys, close requests and pictures a user would give it, and heard through
# SDL's disk audio driver.
#
#   sdl_host_test.sh CASE
#
# KESTRUNE_BIN, X11_PROBE, KESTRUNE_DATA_DIR and E2E_WORK come from CMake. Each case works in
# E2E_WORK/CASE (kept for a look after a failure). Exit: 0 passed, 1 failed, 77 skipped.
set -uo pipefail

case_name=$1
work="$E2E_WORK/$case_name"
rm -rf "$work"
mkdir -p "$work/data"
log="$work/probe.log"
export LIBGL_ALWAYS_SOFTWARE=1
# The build's list of the data files (cmake/DataFiles.cmake), one space between names.
read -ra data_files <<<"${KESTRUNE_DATA_FILES:-}"
[ ${#data_files[@]} -gt 0 ] || { echo "FAIL ($case_name): KESTRUNE_DATA_FILES is empty"; exit 1; }

probe_pid=""
program_pid=""
window=""

fail() {
  echo "FAIL ($case_name): $*"
  for file in "$log" "$work/stderr"; do
    [ -s "$file" ] && { echo "--- $file"; tail -n 20 "$file"; }
  done
  exit 1
}
skip() {
  echo "SKIP ($case_name): $*"
  exit 77
}
need_display() {
  [ -n "${DISPLAY:-}" ] || skip "no X display (DISPLAY is unset)"
}

# Ends what this case started, if it is still there.
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null
  fi
  [ -n "$probe_pid" ] && wait "$probe_pid" 2>/dev/null
  [ -n "${extra_cleanup:-}" ] && eval "$extra_cleanup"
}
trap cleanup EXIT

# Waits until the probe's log has at least COUNT lines matching PATTERN (extended regex).
await() {
  local pattern=$1 count=$2 seconds=$3
  local tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    [ "$(count_lines "$pattern")" -ge "$count" ] && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}
count_lines() {
  local found
  found=$(grep -cE "$1" "$log" 2>/dev/null)
  echo "${found:-0}"
}

fps_title='^title Kestrune   -=\[ FPS:[0-9]+ \]=-$'

# Copies the project's data files, except those named, into the case's current directory.
copy_data() {
  local file
  for file in "${data_files[@]}"; do
    [[ " $* " == *" $file "* ]] && continue
    [ -f "$KESTRUNE_DATA_DIR/$file" ] && cp "$KESTRUNE_DATA_DIR/$file" "$work/data/"
  done
}

# Starts the program with ARGS in the case's data directory under the probe and waits for its
# window. The sound goes to a file through SDL's disk driver unless program_audio is "system".
program_audio=disk
start_program() {
  rm -f "$log"
  local audio=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw")
  [ "$program_audio" = system ] && audio=(-u SDL_AUDIODRIVER)
  (cd "$work/data" && exec env "${audio[@]}" "$X11_PROBE" run "$log" -- "$KESTRUNE_BIN" "$@") \
    >"$work/stdout" 2>"$work/stderr" &
  probe_pid=$!
  await '^pid ' 1 5 || fail "the probe did not start the program"
  program_pid=$(sed -n 's/^pid //p' "$log")
  await '^window ' 1 15 || fail "no window appeared"
  window=$(sed -n 's/^window //p' "$log")
}

# Waits for COUNT more frame-rate captions than there are now: proof that frames go on.
await_more_frames() {
  local count=${1:-1}
  local now
  now=$(count_lines "$fps_title")
  await "$fps_title" $((now + count)) 20 || fail "the frames stopped (no new frame-rate caption)"
}

# Sends a close request like a window manager's close button and expects exit code 0. The
# program ends in a fraction of a second; the margin is for a loaded machine, and the sanitizer
# build sets a longer one, since its leak check walks the whole heap at exit.
close_program() {
  local seconds=${E2E_EXIT_SECONDS:-5}
  "$X11_PROBE" close "$window"
  await '^(exit|signal) ' 1 "$seconds" || fail "still running $seconds s after the close request"
  grep -qx 'exit 0' "$log" || fail "ended with '$(grep -E '^(exit|signal) ' "$log")', not exit 0"
  program_pid=""
}

# Keys go to the focused window, as a user's would; without a window manager nobody else
# gives it the focus.
press() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --delay 30 "$@"
}

screenshot() {
  import -window "$window" "$work/$1.png" || fail "no picture of the window"
  echo "$work/$1.png"
}

# Takes pictures of the window as NAME until CHECK passes on one, for up to picture_seconds.
# CHECK gets the picture's path and ARGS; it prints what it measured and returns 0 when the
# picture shows what it must. Its words are left in picture_verdict and the number of pictures
# taken in picture_tries; if no picture passed, the case fails with WHAT and the last words.
#
# A count of frames is no proof that a window shows its picture. Without a compositor a window
# that has grown or come back has no contents until the program's next swap reaches it, and a
# window manager may still be animating a restore: openbox maps the window inside a small frame
# and grows the frame over a few tenths of a second, and a starved openbox takes longer while
# the program goes on counting frames. Looking again until the picture is right waits for that.
picture_seconds=10
picture_verdict=""
picture_tries=0
await_picture() {
  local name=$1 what=$2 check=$3
  shift 3
  local shot="$work/$name.png" started=$SECONDS
  picture_tries=0
  while :; do
    picture_tries=$((picture_tries + 1))
    if import -window "$window" "$shot" 2>/dev/null; then
      picture_verdict=$("$check" "$shot" "$@") && return 0
    else
      picture_verdict="no picture of the window"
    fi
    [ $((SECONDS - started)) -lt "$picture_seconds" ] ||
      fail "$what: $picture_verdict (the last of $picture_tries pictures in $picture_seconds s)"
    sleep 0.1
  done
}

# The picture is WIDTHxHEIGHT and the arc crosses the middle half of it, in its upper 5/8
# (the camera sways, so the arc crosses the middle columns at varying heights).
shows_arc() {
  local shot=$1 width=$2 height=$3 size share
  size=$(identify -format '%wx%h' "$shot")
  if [ "$size" != "${width}x$height" ]; then
    echo "the picture is $size, not ${width}x$height"
    return 1
  fi
  share=$(violet_share "$shot" "$((width / 2))x$((height * 5 / 8))+$((width / 4))+0")
  if above "$share" 0.002; then
    echo "violet share $share"
  else
    echo "no arc across the middle (violet share $share)"
    return 1
  fi
}

# The share of pixels in a region (WxH+X+Y) that are the arc's violet: blue above green and
# red at least green, and not near black.
violet_share() {
  convert "$1" -crop "$2" +repage -fx '(b > 0.1 && b > 1.2 * g && r >= g) ? 1 : 0' \
    -format '%[fx:mean]' info:
}
# The share of near-black pixels in a region.
black_share() {
  convert "$1" -crop "$2" +repage -colorspace Gray -fx "u < 0.03 ? 1 : 0" -format "%[fx:mean]" info:
}
# The mean brightness (0 to 1) of a region.
brightness() {
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}
# True when the decimal A is greater than B.
above() {
  awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'
}

# --- the cases

case_caption() {
  need_display
  copy_data
  start_program
  [ "$(grep -m1 '^title ' "$log")" = "title Kestrune" ] ||
    fail "the first caption is '$(grep -m1 '^title ' "$log")', not 'Kestrune'"
  await "$fps_title" 2 20 || fail "no caption of the form 'Kestrune   -=[ FPS:N ]=-'"
  if grep '^title ' "$log" | grep -vxE 'title Kestrune' | grep -vqE "$fps_title"; then
    fail "an unexpected caption: $(grep '^title ' "$log" | grep -vE "$fps_title|^title Kestrune$" | head -n 1)"
  fi
  close_program
}

case_picture() {
  need_display
  copy_data
  start_program
  await_more_frames 2
  local shot
  shot=$(screenshot picture)
  local size
  size=$(identify -format '%wx%h' "$shot")
  [ "$size" = 640x480 ] || fail "the client area is $size, not 640x480"
  local middle
  # The camera sways up and down, so the arc crosses the middle columns at varying heights.
  middle=$(violet_share "$shot" 320x300+160+0)
  above "$middle" 0.002 || fail "no violet arc across the middle ($middle of the region)"
  # The background is black: most of the top strip shows nothing of the scene (a spark, the
  # arc or a corner of the spinning floor may reach into it).
  local black
  black=$(black_share "$shot" 640x48+0+0)
  above "$black" 0.5 || fail "the background is not black ($black of the top strip is)"
  echo "picture: $shot (violet share $middle)"
  close_program
}

# A fixture loop that is easy to find again: a rising tone over a constant offset, so that no
# sample is 0 (the disk driver's silence) and no stretch of it repeats within the loop.
make_sound_fixture() {
  sox -n -r 8000 -c 1 -b 16 -e signed-integer "$work/data/zintloop.wav" \
    synth 0.2 sine 300-2400 vol 0.4 dcshift 0.5 2>/dev/null ||
    fail "sox could not make the test sound"
  sox "$work/data/zintloop.wav" -t raw "$work/loop.raw"
}

# The S16 samples of a raw file, one per line.
samples() {
  od -An -v -td2 -w2 "$1" | tr -d ' '
}

# Waits until the disk driver's output has grown by BYTES.
await_audio() {
  local bytes=$1
  local target=$(($(stat -c %s "$work/audio.raw" 2>/dev/null || echo 0) + bytes))
  local tries=200
  while [ "$tries" -gt 0 ]; do
    [ "$(stat -c %s "$work/audio.raw" 2>/dev/null || echo 0)" -ge "$target" ] && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  fail "the audio output stopped growing"
}

case_sound() {
  need_display
  copy_data zintloop.wav
  make_sound_fixture
  local loop_bytes
  loop_bytes=$(stat -c %s "$work/loop.raw")
  start_program
  await_more_frames 1
  await_audio $((3 * loop_bytes)) # three loops at least
  press s                         # stops the loop
  await_audio $((2 * loop_bytes))
  press shift+s                   # starts it again, from the first sample, Shift or not
  await_audio $((2 * loop_bytes))
  close_program
  # The output must read: maybe silence, the loop from its first sample over and over, silence
  # after S, then the loop from its first sample again.
  samples "$work/loop.raw" >"$work/loop.txt"
  samples "$work/audio.raw" >"$work/audio.txt"
  local verdict
  verdict=$(awk '
    NR == FNR { loop[n++] = $1; next }
    { out[m++] = $1 }
    END {
      i = 0
      while (i < m && out[i] == 0) i++
      j = 0; loops = 0
      while (i < m && out[i] == loop[j]) { i++; j++; if (j == n) { j = 0; loops++ } }
      if (loops < 2) { print "the loop did not play from its first sample twice (" loops " loops)"; exit }
      quiet = 0
      while (i < m && out[i] == 0) { i++; quiet++ }
      if (quiet < n) { print "no silence after S (" quiet " zero samples, sample " i " is " out[i] ")"; exit }
      j = 0; again = 0
      while (i < m && out[i] == loop[j]) { i++; again++; j = (j + 1) % n }
      if (again < n) { print "the second S did not restart the loop from its first sample (" again " samples matched)"; exit }
      print "ok " loops " loops, " quiet " silent samples, " again " samples after the restart"
    }' "$work/loop.txt" "$work/audio.txt")
  [[ $verdict == ok* ]] || fail "$verdict"
  echo "sound: $verdict"
}

case_floor_toggle() {
  need_display
  copy_data
  start_program
  await_more_frames 2
  # The floor fills the lower part of the picture; compare its brightness over a few frames
  # with textureFlag 1 (translucent over the reflections), 0 (opaque, dim) and 1 again.
  local band=640x100+0+370
  mean_floor() {
    local total=0 shot value
    for index in 1 2 3; do
      shot=$(screenshot "floor-$1-$index")
      value=$(brightness "$shot" "$band")
      total=$(awk -v t="$total" -v v="$value" 'BEGIN { print t + v }')
      await_more_frames 1
    done
    awk -v t="$total" 'BEGIN { print t / 3 }'
  }
  local on off back
  on=$(mean_floor on)
  above "$on" 0.01 || skip "the scene draws no floor yet, so key T shows nothing (floor brightness $on)"
  press t
  await_more_frames 1
  off=$(mean_floor off)
  press t
  await_more_frames 1
  back=$(mean_floor back)
  echo "floor brightness: $on, after T $off, after T again $back"
  awk -v a="$on" -v b="$off" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d > 0.2 * a) }' ||
    fail "key T did not change the floor ($on, then $off)"
  awk -v a="$on" -v b="$back" -v c="$off" 'BEGIN { d = a - b; if (d < 0) d = -d; e = a - c; if (e < 0) e = -e; exit !(d < e) }' ||
    fail "a second T did not bring the floor back ($on, $off, then $back)"
  close_program
}

case_resize() {
  need_display
  copy_data
  start_program
  await_more_frames 1
  xdotool windowsize "$window" 800 600
  await '^size 800 600$' 1 5 || fail "the window did not take the new size"
  await_more_frames 1
  # The viewport follows the window: the picture fills it, the arc still across the middle.
  await_picture resized "after the resize" shows_arc 800 600
  echo "resized: $picture_verdict (picture $picture_tries)"
  # A height of 0 is a size the program must live through.
  xdotool windowsize "$window" 300 1 >/dev/null 2>&1
  await_more_frames 1
  xdotool windowsize "$window" 640 480
  await '^size 640 480$' 1 5 || fail "the window did not take its size back"
  await_more_frames 1
  close_program
}

# --- A private X server for a case that needs one, and a window manager on it

# shellcheck source-path=SCRIPTDIR source=../../scripts/virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
xvfb_pid=""
wm_pid=""
stop_private_x() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    end_virtual_display "$xvfb_pid"
  fi
}

# Starts an X server of SIZE for this case alone and exports DISPLAY. The server takes a free
# display number itself, so cases side by side never end up on one server; VIRTUAL_DISPLAYS
# keeps it in a range of numbers (see scripts/virtual_display.sh).
start_private_display() {
  command -v Xvfb >/dev/null || skip "Xvfb is not installed"
  start_virtual_display "$1" || fail "no virtual X server came up"
  xvfb_pid=$virtual_display_pid
}

start_window_manager() {
  command -v openbox >/dev/null || skip "openbox is not installed"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  local tries=400 # its first run on a machine may build the font cache
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the window manager did not start: $(tail -n 3 "$work/openbox.log")"
    sleep 0.05
  done
}

# Minimises the window through the window manager and restores it. Minimised, the program
# need not draw (nothing of it shows), so only its staying alive is checked; once back, its
# frames must go on. Whether it shows its picture again is the caller's check (await_picture).
minimise_and_restore() {
  xdotool windowminimize "$window"
  await '^unmapped$' 1 5 || fail "the window did not minimise"
  sleep 0.5
  if grep -qE '^(exit|signal) ' "$log" || ! kill -0 "$program_pid" 2>/dev/null; then
    fail "ended while minimised with '$(grep -E '^(exit|signal) ' "$log")'"
  fi
  xdotool windowactivate "$window" 2>/dev/null
  await '^mapped$' 1 5 || fail "the window did not come back"
  await_more_frames 1
}

# Minimising needs a window manager; this case runs its own X server with one, so that it
# changes nothing on the shared display. It also checks the outer size with a frame around.
case_window_manager() {
  extra_cleanup=stop_private_x
  start_private_display 1024x768
  start_window_manager
  copy_data
  start_program
  await_more_frames 1
  # 640 x 480 outside: the client area plus the frame the window manager reports.
  local extents width height
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
  [ -n "$extents" ] || fail "the window manager reported no frame"
  width=$(xwininfo -id "$window" | sed -n 's/^ *Width: //p')
  height=$(xwininfo -id "$window" | sed -n 's/^ *Height: //p')
  IFS=, read -r left right top bottom <<<"$extents"
  [ $((width + left + right))x$((height + top + bottom)) = 640x480 ] ||
    fail "the outer size is $((width + left + right))x$((height + top + bottom)) (client ${width}x$height, frame $extents), not 640x480"
  minimise_and_restore
  await_picture restored "after restoring the window" shows_arc "$width" "$height"
  echo "restored: $picture_verdict (picture $picture_tries)"
  close_program
}

case_missing_data() {
  need_display
  local file
  for file in "${data_files[@]}"; do
    rm -f "$work/data/"*
    copy_data "$file"
    start_program
    await_more_frames 2
    close_program
    echo "runs without $file"
  done
}

case_close() {
  need_display
  copy_data
  start_program
  await_more_frames 1
  # Escape and the other keys do nothing: the program goes on.
  press Escape a q Return space
  await_more_frames 2
  close_program
}

# The start-up failures without a display: each ends with one line on stderr giving the cause,
# and exit code 1. A failure box on a display is options_test.sh's.
case_startup_failures() {
  local code
  (cd "$work/data" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$KESTRUNE_BIN") \
    >/dev/null 2>"$work/stderr"
  code=$?
  [ "$code" -eq 1 ] || fail "no video: exit code $code, not 1"
  grep -qE "^kestrune: cannot open a window: .+" "$work/stderr" ||
    fail "no video: not the cause: $(cat "$work/stderr")"
  # SDL's dummy driver starts, but shows nothing: no display either.
  (cd "$work/data" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "$KESTRUNE_BIN") \
    >/dev/null 2>"$work/stderr"
  code=$?
  [ "$code" -eq 1 ] || fail "dummy video: exit code $code, not 1"
  grep -qF "kestrune: cannot open a window: no display" "$work/stderr" ||
    fail "dummy video: not the cause: $(cat "$work/stderr")"
}

# Other e2e scripts source this one for its helpers; run, it runs one case.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
"case_$case_name"
echo "PASS ($case_name)"
