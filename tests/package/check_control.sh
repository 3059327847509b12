#!/usr/bin/env bash
# The package's control fields for the machine its programs run on: Architecture is ARCH (Debian's
# name, arm64 for a cross build's package, not the build machine's), every program in it is an
# ELF file for that processor, and Depends names the package that gives each library the
# programs link, as installed for ARCH (dpkg-shlibdeps read the ARCH libraries, not the build
# machine's), besides the drivers the programs load at run time.
# Usage: check_control.sh SCRATCH ARCH
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
package_check_begin "$1"
arch=$2

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrune ] || fail "the package is $(field Package)"
[ "$(field Architecture)" = "$arch" ] || fail "the package's Architecture is $(field Architecture), not $arch"

case "$arch" in
  amd64) machine="Advanced Micro Devices X86-64" ;;
  arm64) machine=AArch64 ;;
  *) fail "no processor known for $arch"; machine=unknown ;;
esac
triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)

# The names Depends gives, alternatives included, without versions or architectures.
depends=$(field Depends | sed -E 's/[,|]/\n/g' | sed -E 's/\(.*\)//; s/:.*//; s/^ +//; s/ +$//' | sort -u)
for name in libgl1 libglx-mesa0 libegl-mesa0 libgl1-mesa-dri; do
  grep -qx "$name" <<<"$depends" || fail "Depends does not name $name, which the programs load at run time"
done

programs=0
needed=""
while IFS= read -r file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  programs=$((programs + 1))
  relative=${file#"$root"}
  header=$(readelf -h "$file")
  grep -qE "Machine: +$machine\$" <<<"$header" ||
    fail "$relative is for $(sed -n 's/.*Machine: *//p' <<<"$header"), not $arch"
  needed+=$(readelf -dW "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')$'\n'
done < <(find "$root" -type f -perm -u+x | sort)
[ "$programs" -gt 0 ] || fail "the package holds no program"

# Each library a program links, by the package that installs it for ARCH.
libraries=0
while IFS= read -r soname; do
  [ -n "$soname" ] || continue
  owner=""
  for folder in "/usr/lib/$triplet" "/lib/$triplet"; do
    [ -e "$folder/$soname" ] || continue
    owner=$(dpkg -S "$folder/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] && break
  done
  if [ -z "$owner" ]; then
    fail "no $arch package installs $soname, which the programs link"
    continue
  fi
  libraries=$((libraries + 1))
  grep -qx "$owner" <<<"$depends" || fail "Depends does not name $owner, whose $soname the programs link"
done < <(sort -u <<<"$needed")

package_check_end "Architecture $arch, $programs $arch programs, Depends covers their $libraries libraries"
