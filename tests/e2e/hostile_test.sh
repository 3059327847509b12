#!/usr/bin/env bash
# End-to-end tests of the native program in a hostile setting: a broken data file, or a user
# who resizes the window a hundred times in a row and then minimises and restores it. Every case
# must leave the program rendering, end it with exit code 0 on a close request, and give no
# sanitizer report (under the ASan build the same cases run against the instrumented program).
#
#   hostile_test.sh FILE.CORRUPTION    e.g. metal2.cut_data, zintloop.garbage
#   hostile_test.sh resize_storm
#
# Each case runs on an X server of its own (start_private_display), so the cases run side by
# side and take no lock on the shared display. The helpers and the environment are the e2e
# cases' own (tests/support/test_helpers.sh). Exit: 0 passed, 1 failed, 77 skipped.
set -uo pipefail

case_arg=$1
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
e2e_begin "hostile.$case_arg"
extra_cleanup=stop_private_x

# --- sanitizer reports

sanitizer_pattern='ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error:|SUMMARY: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)'

# Prints the beginning of the first sanitizer report in the program's output; false if none.
sanitizer_report() {
  local first
  first=$(grep -nE "$sanitizer_pattern" "$work/stderr" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$first" ] || return 1
  echo "--- sanitizer report in $work/stderr"
  sed -n "${first},$((first + 40))p" "$work/stderr"
}

# A failure shows the head of any report too: an aborting sanitizer is seen first as a wrong
# exit code, and the tail of the output that the shared fail shows misses the report's start.
eval "shared_$(declare -f fail)"
fail() {
  sanitizer_report || true
  shared_fail "$@"
}

no_sanitizer_report() {
  if sanitizer_report >/dev/null; then
    fail "a sanitizer report in the program's output"
  fi
}

# --- running and looking

now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

# The program goes on rendering for SECONDS after its window appeared: it is alive all the
# time, and new frame-rate captions arrive after the time is up.
keep_running() {
  local seconds=$1
  local started
  started=$(now_ms)
  await_more_frames 1
  while [ $(($(now_ms) - started)) -lt $((seconds * 1000)) ]; do
    if grep -qE '^(exit|signal) ' "$log"; then
      fail "ended after $(($(now_ms) - started)) ms with '$(grep -E '^(exit|signal) ' "$log")'"
    fi
    sleep 0.2
  done
  await_more_frames 2
  echo "rendered for $(($(now_ms) - started)) ms, $(count_lines "$fps_title") frame-rate captions"
}

# How much fine detail the floor shows: of four regions side by side across the bottom of the
# picture, the second lowest mean difference between the picture and a blurred copy of it.
# The metal's streaks give 0.004 and more; the 2x2 checkerboard, stretched over the whole floor
# and filtered, is smooth (about 0.001). A spark or an electrode raises one region only.
floor_detail() {
  local shot=$1 width height
  read -r width height < <(identify -format '%w %h\n' "$shot")
  local w=$((width / 4)) h=$((height / 8)) y=$((height * 410 / 480))
  local x
  for x in 0 1 2 3; do
    convert "$shot" -crop "${w}x$h+$((x * w))+$y" +repage -colorspace Gray \
      \( +clone -blur 0x3 \) -compose difference -composite -format '%[fx:mean]\n' info:
  done | sort -g | sed -n 2p
}
floor_threshold=0.002

# The least floor detail in three pictures, a frame-rate caption apart.
least_floor_detail() {
  local least="" index value
  for index in 1 2 3; do
    value=$(floor_detail "$(screenshot "$1-$index")")
    if [ -z "$least" ] || above "$least" "$value"; then
      least=$value
    fi
    await_more_frames 1
  done
  echo "$least"
}

# True when the raw audio output holds nothing but silence, or does not exist.
silent_output() {
  [ ! -s "$work/audio.raw" ] || [ "$(tr -d '\0' <"$work/audio.raw" | head -c 1 | wc -c)" -eq 0 ]
}

# True when the sound that came out is what the WAV holds: after some silence maybe, its
# samples from the first, all of them and nothing past them, over and over. For a file whose
# header promises more than it holds.
plays_what_the_file_holds() {
  perl -e '
    use strict;
    my ($wav, $raw, $start, $frame) = @ARGV;
    local $/;
    open(my $w, "<:raw", $wav) or die "$wav: $!\n";
    my $loop = substr(<$w>, $start);
    $loop = substr($loop, 0, length($loop) - length($loop) % $frame);
    open(my $r, "<:raw", $raw) or die "no sound came out\n";
    my $out = <$r>;
    my $at = index($out, substr($loop, 0, 64));
    die "the file'"'"'s first samples never came out\n" if $at < 0;
    die "a sound before the file'"'"'s first sample\n" if substr($out, 0, $at) =~ /[^\0]/;
    my $played = length($out) - $at;
    die "not one whole loop came out ($played of ", length($loop), " bytes)\n"
      if $played <= length($loop);
    for (my $i = 0; $i < $played; $i += length($loop)) {
      my $part = substr($out, $at + $i, length($loop));
      die "the output parts from the file at byte $i of the loop\n"
        if $part ne substr($loop, 0, length($part));
    }
    print "the file'"'"'s ", length($loop), " bytes of samples, ", $played, " bytes played\n";
    ' "$work/data/zintloop.wav" "$work/audio.raw" "$(offset "$work/data/zintloop.wav" data_start)" \
    "$(offset "$work/data/zintloop.wav" frame_bytes)"
}

# --- the corruptions: each works in place on a good copy of the file

# Offsets in a data file, one "name value" a line:
#   header_cut  a point inside the header: the JPEG's frame header before its sizes, the WAV's
#               format record halfway
#   data_start, data_end  the compressed scan of the JPEG, the samples of the WAV
#   size_field  the JPEG's height and width (two 16-bit big-endian), the WAV's data chunk size
#               (32-bit little-endian)
#   frame_bytes the WAV's bytes per sample frame
file_offsets() {
  perl -e '
    use strict;
    open(my $in, "<:raw", $ARGV[0]) or die "$ARGV[0]: $!\n";
    local $/;
    my $d = <$in>;
    if (substr($d, 0, 2) eq "\xFF\xD8") {
      my $i = 2;
      while ($i + 4 <= length $d) {
        my ($ff, $marker, $length) = unpack("x$i C C n", $d);
        die "no marker at $i\n" unless $ff == 0xFF;
        if ($marker >= 0xC0 && $marker <= 0xCF && $marker != 0xC4 && $marker != 0xC8
            && $marker != 0xCC) {
          print "header_cut ", $i + 5, "\nsize_field ", $i + 5, "\n";
        }
        if ($marker == 0xDA) {
          print "data_start ", $i + 2 + $length, "\ndata_end ", length($d) - 2, "\n";
          exit 0;
        }
        $i += 2 + $length;
      }
      die "no scan\n";
    }
    die "neither JPEG nor WAV\n" unless substr($d, 0, 4) eq "RIFF" && substr($d, 8, 4) eq "WAVE";
    my $i = 12;
    while ($i + 8 <= length $d) {
      my ($id, $length) = unpack("x$i a4 V", $d);
      if ($id eq "fmt ") {
        print "header_cut ", $i + 8 + $length / 2, "\n";
        print "frame_bytes ", unpack("x" . ($i + 20) . " v", $d), "\n";
      }
      if ($id eq "data") {
        print "size_field ", $i + 4, "\ndata_start ", $i + 8, "\ndata_end ", $i + 8 + $length,
          "\n";
        exit 0;
      }
      $i += 8 + $length + ($length & 1);
    }
    die "no data chunk\n";' "$1"
}
offset() {
  file_offsets "$1" | sed -n "s/^$2 //p"
}

# Writes the packed VALUE (perl pack TEMPLATE) into FILE at OFFSET.
patch_bytes() {
  perl -e '
    open(my $f, "+<:raw", $ARGV[0]) or die "$ARGV[0]: $!\n";
    seek($f, $ARGV[1], 0) or die;
    print $f pack($ARGV[2], @ARGV[3 .. $#ARGV]);
    close($f) or die;' "$@"
}

corrupt_empty() {
  : >"$1"
}

corrupt_cut_header() {
  truncate -s "$(offset "$1" header_cut)" "$1"
}

# Cut halfway through the compressed image or the samples: the header promises more.
corrupt_cut_data() {
  local start end
  start=$(offset "$1" data_start)
  end=$(offset "$1" data_end)
  truncate -s $(((start + end) / 2)) "$1"
}

# As many bytes as the file had, from a fixed linear congruential sequence.
corrupt_garbage() {
  local size
  size=$(stat -c %s "$1")
  perl -e '
    use integer;
    my $state = 20261222;
    my $out = "";
    for (1 .. $ARGV[0]) {
      $state = ($state * 1103515245 + 12345) & 0x7FFFFFFF;
      $out .= chr(($state >> 16) & 0xFF);
    }
    print $out;' "$size" >"$1"
}

# The header claims the largest size its fields hold: a JPEG of 65535 x 65535 pixels, a WAV
# whose samples (and so the whole file) run to nearly 4 GiB. The data stays as it was.
corrupt_huge() {
  local field
  field=$(offset "$1" size_field)
  case $1 in
  *.jpg) patch_bytes "$1" "$field" n2 65535 65535 ;;
  *.wav)
    patch_bytes "$1" "$field" V 4294967280
    patch_bytes "$1" 4 V 4294967288
    ;;
  esac
}

# --- the cases

# A broken FILE.CORRUPTION, the other data files good: a JPEG gives the checkerboard (looked
# for on the floor, the one picture where it shows plainly), the sound plays at most what the
# file holds, and the program runs on as if nothing were wrong.
case_bad_data() {
  local stem=${case_arg%%.*} kind=${case_arg#*.} file="" name
  for name in "${data_files[@]}"; do
    [ "${name%.*}" = "$stem" ] && file=$name
  done
  [ -n "$file" ] || fail "no data file '$stem'"
  declare -F "corrupt_$kind" >/dev/null || fail "no corruption '$kind'"
  start_private_display 1024x768
  copy_data
  "corrupt_$kind" "$work/data/$file" || fail "could not make the broken $file"
  echo "$file: $(stat -c %s "$work/data/$file") bytes, $(head -c 16 "$work/data/$file" | od -An -tx1 | tr -s ' ')"
  start_program
  keep_running 5
  if [ "$stem" = metal2 ]; then
    local detail
    detail=$(least_floor_detail floor)
    [[ $detail =~ ^[0-9.e-]+$ ]] || fail "could not measure the floor ('$detail')"
    echo "floor detail $detail (the checkerboard's floor stays below $floor_threshold)"
    above "$floor_threshold" "$detail" || fail "the floor shows more than the checkerboard ($detail)"
  fi
  close_program
  # A file that is no WAV plays nothing. One that promises more samples than it holds plays
  # those it holds, as the audio library reads it: the loop must not run past them.
  if [ "$stem" = zintloop ]; then
    if [[ $kind =~ ^(empty|garbage|cut_header)$ ]]; then
      silent_output || fail "a sound came out of a file that is no WAV"
    else
      local heard
      heard=$(plays_what_the_file_holds 2>&1) || fail "$heard"
      echo "$heard"
    fi
  fi
  no_sanitizer_report
}

# A hundred sizes in quick succession, tiny to large, then a minimise and a restore. Both need a
# window manager, as a desktop has: without one, nothing on the X server acts on a request to
# iconify, and the sizes would reach the window unchecked. This case runs openbox.
case_resize_storm() {
  start_private_display 1600x1200
  start_window_manager
  copy_data
  start_program
  await_more_frames 1
  local sizes=(1x1 1x700 900x1 2x2 1500x1100 3x3 1500x1 1x1100) state=7 width height
  while [ ${#sizes[@]} -lt 99 ]; do
    state=$(((state * 1103515245 + 12345) % 2147483648))
    width=$((state % 1500 + 1))
    state=$(((state * 1103515245 + 12345) % 2147483648))
    height=$((state % 1100 + 1))
    sizes+=("${width}x$height")
  done
  local final_width=800 final_height=500
  sizes+=("${final_width}x$final_height")
  local commands=() size
  for size in "${sizes[@]}"; do
    commands+=(windowsize "$window" "${size%x*}" "${size#*x}")
  done
  local started
  started=$(now_ms)
  xdotool "${commands[@]}" || fail "xdotool could not resize the window"
  echo "${#sizes[@]} sizes asked for in $(($(now_ms) - started)) ms"
  await "^size $final_width $final_height\$" 1 10 || fail "the window did not end at the last size"
  await_more_frames 2
  echo "$(count_lines '^size ') sizes seen; the last: $(grep '^size ' "$log" | tail -n 1)"
  [ "$(grep '^size ' "$log" | tail -n 1)" = "size $final_width $final_height" ] ||
    fail "the window did not stay at the last size"
  check_scene stormed "$final_width" "$final_height"

  minimise_and_restore
  check_scene restored "$final_width" "$final_height"
  close_program
  no_sanitizer_report
}

# The window at WIDTH x HEIGHT comes to show the whole scene (await_picture).
check_scene() {
  local name=$1
  await_picture "$name" "$name" shows_scene "$2" "$3"
  echo "$name: $picture_verdict (picture $picture_tries)"
}

# A picture of WIDTH x HEIGHT shows the whole scene: the arc across the middle, the metal floor
# out to both bottom corners (a viewport left at an earlier size would leave black beside or
# above it) and its streaks (not a smooth or garbled fill).
shows_scene() {
  local shot=$1 width=$2 height=$3 size
  size=$(identify -format '%wx%h' "$shot")
  if [ "$size" != "${width}x$height" ]; then
    echo "the picture is $size, not ${width}x$height"
    return 1
  fi
  local violet left right detail
  violet=$(violet_share "$shot" "$((width / 2))x$((height * 5 / 8))+$((width / 4))+0")
  left=$(brightness "$shot" "$((width / 8))x$((height / 10))+0+$((height * 9 / 10))")
  right=$(brightness "$shot" "$((width / 8))x$((height / 10))+$((width * 7 / 8))+$((height * 9 / 10))")
  detail=$(floor_detail "$shot")
  local measured="violet share $violet, bottom corners $left and $right, floor detail $detail"
  if ! above "$violet" 0.002; then
    echo "no arc across the middle; $measured"
  elif ! above "$left" 0.05 || ! above "$right" 0.05; then
    echo "the floor does not reach the bottom corners; $measured"
  elif ! above "$detail" "$floor_threshold"; then
    echo "the floor shows no metal; $measured"
  else
    echo "$measured"
    return 0
  fi
  return 1
}

case $case_arg in
resize_storm) case_resize_storm ;;
*.*) case_bad_data ;;
*) fail "no case '$case_arg'" ;;
esac
echo "PASS ($case_name)"
