#!/usr/bin/env bash
# The unpacked package: its files in their folders, its icons, its copyright file, its declared
# dependencies, the screensaver hack and its configuration where XScreenSaver looks, and the
# capture tool run from the unpacked tree, in a folder without data, finding the installed data.
# Usage: check_contents.sh SCRATCH HAS-EFFECT SOURCE-DIR
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
package_check_begin "$1"
has_effect=$2
source=$3

# The build's list of the data files.
read -ra data_files < <(sed -n 's/^set(KESTRUNE_DATA_FILES \(.*\))$/\1/p' \
                          "$source/cmake/DataFiles.cmake")
[ ${#data_files[@]} -gt 0 ] || fail "no data files listed in $source/cmake/DataFiles.cmake"

expected=(usr/bin/kestrune-capture "${data_files[@]/#/usr/share/kestrune/}"
          usr/share/doc/kestrune/copyright)
if [ "$has_effect" = 1 ]; then
  expected+=(usr/bin/kestrune usr/libexec/kestrune/kestrune usr/libexec/xscreensaver/kestrune
             usr/share/xscreensaver/config/kestrune.xml usr/bin/kestrune-wayland)
fi
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "the package has no /$file"
done
# The icon in the hicolor theme, each PNG of the size its folder names.
for side in 48 256; do
  icon=$root/usr/share/icons/hicolor/${side}x${side}/apps/kestrune.png
  if [ -f "$icon" ]; then
    file -b "$icon" | grep -q "^PNG image data, $side x $side, 8-bit/color RGBA" ||
      fail "/usr/share/icons/hicolor/${side}x${side}/apps/kestrune.png is $(file -b "$icon")"
  else
    fail "the package has no ${side} pixel icon"
  fi
done
cmp -s "$root/usr/share/icons/hicolor/scalable/apps/kestrune.svg" "$source/docs/icon/kestrune.svg" ||
  fail "the package's scalable icon is not docs/icon/kestrune.svg"
for program in usr/bin/kestrune usr/bin/kestrune-capture usr/libexec/kestrune/kestrune \
               usr/libexec/xscreensaver/kestrune usr/bin/kestrune-wayland; do
  [ ! -e "$root/$program" ] || [ -x "$root/$program" ] || fail "/$program is not executable"
done

# The hack answers to its name, and its configuration is the source tree's, naming the hack by
# the name it is installed under.
if [ "$has_effect" = 1 ] && [ -x "$root/usr/libexec/xscreensaver/kestrune" ]; then
  (unset DISPLAY && emulated "$root/usr/libexec/xscreensaver/kestrune" --help) | grep -q -- '--root' ||
    fail "the unpacked hack's --help does not list --root"
  config=$root/usr/share/xscreensaver/config/kestrune.xml
  cmp -s "$config" "$source/host/xscreensaver/kestrune.xml" ||
    fail "the package's hack configuration is not host/xscreensaver/kestrune.xml"
  grep -q '<screensaver name="kestrune" ' "$config" ||
    fail "the configuration does not name the installed hack, kestrune"
fi

# Debian's machine-readable copyright format: a header paragraph naming the format, then the
# files' paragraph whose licence text, read back (one space of indent off, " ." an empty line),
# is LICENSE's text after its copyright line.
copyright=$root/usr/share/doc/kestrune/copyright
if [ -f "$copyright" ]; then
  [ "$(head -n 1 "$copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file does not start with the format's Format: line"
  for field in "Upstream-Name: Kestrune" "Files: *" "Copyright: 2026 The Kestrune developers" \
               "License: MIT"; do
    grep -qxF "$field" "$copyright" || fail "the copyright file has no line \"$field\""
  done
  text=$(sed -n '/^License: MIT$/,$p' "$copyright" | tail -n +2)
  ! grep -qv '^ ' <<<"$text" || fail "the licence text has lines that end its paragraph"
  read_back=$(sed 's/^ \.$//; s/^ //' <<<"$text")
  licence_text=$(sed '1,/^Copyright (c) /d' "$source/LICENSE" | sed '/./,$!d')
  [ "$read_back" = "$licence_text" ] ||
    fail "the copyright file's licence text differs from LICENSE's:
$(diff <(echo "$licence_text") <(echo "$read_back"))"
fi

# Depends comes from the binaries' libraries; each must be a package this system knows.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libpng16 libturbojpeg0 libegl1; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done
if [ "$has_effect" = 1 ]; then
  grep -q libsdl2 <<<"$depends" || fail "Depends lacks libsdl2"
  grep -q libx11-6 <<<"$depends" || fail "Depends lacks libx11-6"
fi

# From an empty folder, the unpacked tool uses the unpacked data, not checkerboards.
work=$scratch/capture-work
rm -rf "$work"
mkdir -p "$work"
if (cd "$work" && emulated "$root/usr/bin/kestrune-capture" --frames 2 --size 64x48 --out frames \
      >stdout.txt 2>stderr.txt); then
  grep -q "using the data files in $root/usr/share/kestrune" "$work/stderr.txt" ||
    fail "the unpacked tool did not find the unpacked data: $(cat "$work/stderr.txt")"
  ! grep -q "warning" "$work/stderr.txt" || fail "$(grep warning "$work/stderr.txt")"
  [ -f "$work/frames/frame-0001.png" ] || fail "the unpacked tool wrote no frames"
else
  fail "the unpacked kestrune-capture failed: $(cat "$work/stderr.txt")"
fi

package_check_end "package contents good"
