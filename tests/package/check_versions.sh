#!/usr/bin/env bash
# One version everywhere in the package, the project's (CMakeLists.txt): the package's Version
# and file name, each program's --version, the manual pages' headers, the changelog's entry.
# Usage: check_versions.sh SCRATCH HAS-EFFECT VERSION
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
package_check_begin "$1"
has_effect=$2
version=$3

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "the package's Version is $(dpkg-deb -f "$deb" Version), not $version"
[ "$(basename "$deb")" = "kestrune_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] ||
  fail "the package's file is $(basename "$deb")"

# Each program by the name it is installed under (the hack, as stock hacks do, by its own: kestrune).
check_program() {
  local path=$1 name=$2 output
  [ -x "$root/$path" ] || { fail "the package has no /$path"; return; }
  output=$(unset DISPLAY && emulated "$root/$path" --version 2>&1) ||
    fail "/$path --version failed: $output"
  [ "$output" = "$name $version" ] || fail "/$path --version says \"$output\", not \"$name $version\""
}
check_program usr/bin/kestrune-capture kestrune-capture
pages=(man1/kestrune-capture.1.gz)
if [ "$has_effect" = 1 ]; then
  # The launcher, a shell script, replaces itself with the program, which a cross build's
  # emulator can only start directly.
  if [ -n "${KESTRUNE_EMULATOR:-}" ]; then
    check_program usr/libexec/kestrune/kestrune kestrune
  else
    check_program usr/bin/kestrune kestrune
  fi
  check_program usr/libexec/xscreensaver/kestrune kestrune
  check_program usr/bin/kestrune-wayland kestrune-wayland
  pages+=(man6/kestrune.6.gz man6/kestrune-hack.6.gz man6/kestrune-wayland.6.gz)
fi

# .TH title section date source manual: the source is "Kestrune VERSION".
for page in "${pages[@]}"; do
  header=$(zcat "$root/usr/share/man/$page" | head -n 1)
  [[ "$header" == *"\"Kestrune $version\""* ]] || fail "$page's header is $header"
done

entry=$(zcat "$root/usr/share/doc/kestrune/changelog.gz" | head -n 1)
[[ "$entry" == "kestrune ($version) "* ]] || fail "the changelog's newest entry is $entry"

package_check_end "everything in the package says $version"
