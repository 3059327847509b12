#!/usr/bin/env bash
# The Windows zip: one folder holding kestrune.exe and kestrune.scr beside the four data files
# (the programs open them by bare name; Explorer starts the .exe in its own folder, and the
# screensaver enters its own), a Windows README.txt and LICENSE.txt with CRLF line ends, and
# programs that need no DLL
# beyond Windows' own, since none comes with them, and that carry their icon and version
# information (the screensaver also its settings box and its name).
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
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
# Every failed check is reported, not only the first.
fail_goes_on=1

folders=$(unzip -Z1 "$zip" | cut -d/ -f1 | sort -u)
[ "$(wc -l <<<"$folders")" -eq 1 ] || fail "more than one top-level entry: $folders"
unzip -q "$zip" -d "$scratch/unpacked"
folder=$scratch/unpacked/$folders
# The build's list of the data files.
read -ra data_files < <(sed -n 's/^set(KESTRUNE_DATA_FILES \(.*\))$/\1/p' \
                          "$source/cmake/DataFiles.cmake")
[ ${#data_files[@]} -gt 0 ] || fail "no data files listed in $source/cmake/DataFiles.cmake"
contents=(kestrune.exe kestrune.scr "${data_files[@]}" README.txt LICENSE.txt)
for file in "${contents[@]}"; do
  [ -f "$folder/$file" ] || fail "the zip has no $folders/$file"
done
extra=$(cd "$folder" && find . -mindepth 1 -printf '%P\n' | grep -vxF -f <(printf '%s\n' "${contents[@]}"))
[ -z "$extra" ] || fail "the zip holds more than it should: $extra"
# Every line of the two texts ends with CR LF, and none holds a stray CR.
for text in README.txt LICENSE.txt; do
  [ -f "$folder/$text" ] || continue
  [ "$(tail -c 2 "$folder/$text" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
    fail "$text does not end with CR LF"
  ! grep -q $'[^\r]$\|^$' "$folder/$text" || fail "$text has a line without CR LF"
  [ "$(tr -cd '\r' <"$folder/$text" | wc -c)" -eq "$(wc -l <"$folder/$text")" ] ||
    fail "$text has a CR inside a line"
done
cmp -s "$folder/LICENSE.txt" <(sed 's/$/\r/' "$source/LICENSE") ||
  fail "the zip's LICENSE.txt is not the project's LICENSE with CRLF line ends"
# The README says what is in the folder, and names the setup program of the same version.
for file in "${contents[@]}"; do
  grep -qF "$file" "$folder/README.txt" || fail "README.txt does not name $file"
done
version=$(sed -E 's/^kestrune-(.*)-win64$/\1/' <<<"$folders")
grep -qF "Kestrune $version for Windows" "$folder/README.txt" ||
  fail "README.txt does not give the version, $version"
grep -qF "kestrune-$version-setup.exe" "$folder/README.txt" ||
  fail "README.txt does not name the setup program, kestrune-$version-setup.exe"

# Windows' own DLLs do not start with "lib"; MinGW's runtimes (libstdc++-6.dll, ...) do.
for program in kestrune.exe kestrune.scr; do
  [ -f "$folder/$program" ] || continue
  while read -r dll; do
    if [[ "${dll,,}" == lib* ]] && [ ! -f "$folder/$dll" ]; then
      fail "$program needs $dll, which the zip lacks"
    fi
  done < <("$objdump" -p "$folder/$program" | sed -n 's/^\s*DLL Name: //p')
done

# The packed (stripped) programs keep their resources: the top level of the resource directory
# lists the types icon (3), icon group (14), version (16) and manifest (24), and for the
# screensaver also dialog (5) and string table (6); tests/win32 reads them in full.
resource_types() {
  "$objdump" -p "$folder/$1" |
    sed -n '/^The .rsrc Resource Directory section:/,/Resources start/p' |
    sed -nE 's/^[0-9a-f]{3}   Entry: ID: 0x0*([0-9a-f]+),.*/\1/p' | tr '\n' ' '
}
types=$(resource_types kestrune.exe)
[ "$types" = "3 e 10 18 " ] ||
  fail "kestrune.exe's resource types are [$types], not icon, icon group, version and manifest [3 e 10 18 ]"
types=$(resource_types kestrune.scr)
[ "$types" = "3 5 6 e 10 18 " ] ||
  fail "kestrune.scr's resource types are [$types], not icon, dialog, string, icon group, version and manifest [3 5 6 e 10 18 ]"

[ "$failures" -eq 0 ] && echo "zip contents good"
[ "$failures" -eq 0 ]
