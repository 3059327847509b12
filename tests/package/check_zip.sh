#!/usr/bin/env bash
# The Windows zip: one folder holding kestrune.exe beside the four data files (the program
# opens them by bare name, and Explorer starts it in its own folder), the README and the
# LICENSE, and a program that needs no DLL beyond Windows' own, since none comes with it, and
# that carries its icon and version information.
# Usage: check_zip.sh BUILD-DIR SCRATCH OBJDUMP SOURCE-DIR
set -uo pipefail
build=$1
scratch=$2
objdump=$3
source=$4
rm -rf "$scratch"
mkdir -p "$scratch"
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
zip=$(ls "$scratch"/out/kestrune-*.zip)
echo "built $(basename "$zip"): $(stat -c %s "$zip") bytes"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

folders=$(unzip -Z1 "$zip" | cut -d/ -f1 | sort -u)
[ "$(wc -l <<<"$folders")" -eq 1 ] || fail "more than one top-level entry: $folders"
unzip -q "$zip" -d "$scratch/unpacked"
folder=$scratch/unpacked/$folders
for file in kestrune.exe metal2.jpg envmap.jpg lens.jpg zintloop.wav README.md LICENSE; do
  [ -f "$folder/$file" ] || fail "the zip has no $folders/$file"
done
cmp -s "$folder/LICENSE" "$source/LICENSE" || fail "the zip's LICENSE is not the project's"

# Windows' own DLLs do not start with "lib"; MinGW's runtimes (libstdc++-6.dll, ...) do.
while read -r dll; do
  if [[ "${dll,,}" == lib* ]] && [ ! -f "$folder/$dll" ]; then
    fail "kestrune.exe needs $dll, which the zip lacks"
  fi
done < <("$objdump" -p "$folder/kestrune.exe" | sed -n 's/^\s*DLL Name: //p')

# The packed (stripped) program keeps its resources: the top level of the resource directory
# lists the types icon (3), icon group (14) and version (16); tests/win32 reads them in full.
types=$("$objdump" -p "$folder/kestrune.exe" |
  sed -n '/^The .rsrc Resource Directory section:/,/Resources start/p' |
  sed -nE 's/^[0-9a-f]{3}   Entry: ID: 0x0*([0-9a-f]+),.*/\1/p' | tr '\n' ' ')
[ "$types" = "3 e 10 " ] ||
  fail "kestrune.exe's resource types are [$types], not icon, icon group and version [3 e 10 ]"

[ "$failures" -eq 0 ] && echo "zip contents good"
[ "$failures" -eq 0 ]
