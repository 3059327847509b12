#!/usr/bin/env bash
# End-to-end tests of the native program: the real binary in a real X server, driven from
# outside with the keys, close requests and pictures a user would give it, and heard through
# SDL's disk audio driver.
#
#   sdl_host_test.sh CASE
#
# KESTRUNE_BIN, X11_PROBE, KESTRUNE_DATA_DIR and E2E_WORK come from CMake. Each case works in
# E2E_WORK/CASE (kept for a look after a failure). The helpers are tests/support/test_helpers.sh,
# which the other e2e scripts share. Exit: 0 passed, 1 failed, 77 skipped.
set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
e2e_begin "$1"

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

"case_$case_name"
echo "PASS ($case_name)"
