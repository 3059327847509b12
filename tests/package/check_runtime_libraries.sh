#!/usr/bin/env bash
# Every shared library an unpacked program opens while it runs belongs to a package that the
# .deb's Depends brings in, directly or through the dependencies of the installed packages.
# The libraries opened with dlopen are the point: SDL opens libGL for the window's context,
# which opens Mesa's GLX and its DRI driver, and libEGL opens Mesa's EGL vendor; none of them
# is in the binaries' own list, so dpkg-shlibdeps cannot see them.
#
# A program's libraries: those the dynamic loader reports initialising or finalising
# (LD_DEBUG=libs), those mapped into the running effect once its window is up, and ldd's list.
# Each maps to its package with dpkg-query -S; the closure of Depends and Pre-Depends is taken
# over the installed packages (with what they Provide), so nothing counts as covered by being
# part of the base system: libc6 and libstdc++6 too must be reached from Depends.
#
# Usage: check_runtime_libraries.sh SCRATCH capture
#        check_runtime_libraries.sh SCRATCH effect X11-PROBE
#        check_runtime_libraries.sh SCRATCH hack
set -uo pipefail
scratch=$(cd "$1" && pwd)
program=$2
x11_probe=${3:-}
root=$scratch/root
deb=$(ls "$scratch"/out/kestrune_*.deb)
work=$scratch/runtime-$program
rm -rf "$work"
mkdir -p "$work"
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
# Every failed check is reported, not only the first.
fail_goes_on=1

# --- run the program, collecting what it opens ---
libraries=$work/libraries.txt
: >"$libraries"
ld_debug=$work/ld-debug
case $program in
  capture)
    binary=$root/usr/bin/kestrune-capture
    # From an empty folder, as in the contents check, so the installed data is what it reads.
    if ! (cd "$work" && LD_DEBUG=libs LD_DEBUG_OUTPUT=$ld_debug "$binary" --frames 2 \
            --size 64x48 --out frames >stdout.txt 2>stderr.txt); then
      echo "FAIL: the unpacked kestrune-capture failed: $(cat "$work/stderr.txt")"; exit 1
    fi
    dlopened=(libEGL_mesa.so.0)
    ;;
  effect)
    binary=$root/usr/libexec/kestrune/kestrune
    if [ -z "${DISPLAY:-}" ]; then
      echo "SKIP: no DISPLAY (scripts/test.sh starts an Xvfb and exports it)"
      exit 77
    fi
    # Through the launcher, with the sound driver SDL picks by itself, as a user starts it.
    (cd "$work" && LD_DEBUG=libs LD_DEBUG_OUTPUT=$ld_debug exec "$root/usr/bin/kestrune" \
       >program.log 2>&1) &
    pid=$!
    trap 'kill "$pid" 2>/dev/null' EXIT
    if ! window=$(await_window_of "$pid" --name '^Kestrune'); then
      echo "FAIL: no Kestrune window appeared"; cat "$work/program.log"; exit 1
    fi
    # The window is shown once its first frame is drawn, so the GL driver is loaded by now.
    awk '$6 ~ /^\// && $6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" >>"$libraries"
    "$x11_probe" close "$window" || { echo "FAIL: could not send the close request"; exit 1; }
    for _ in $(seq $((${E2E_EXIT_SECONDS:-10} * 10))); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: still running ${E2E_EXIT_SECONDS:-10} s after the close request"; exit 1
    fi
    wait "$pid" || { echo "FAIL: the effect ended with code $?"; cat "$work/program.log"; exit 1; }
    trap - EXIT
    dlopened=(libGL.so.1 libGLX_mesa.so.0 swrast_dri.so)
    ;;
  hack)
    binary=$root/usr/libexec/xscreensaver/kestrune
    if [ -z "${DISPLAY:-}" ]; then
      echo "SKIP: no DISPLAY (scripts/test.sh starts an Xvfb and exports it)"
      exit 77
    fi
    # On the root window, as the daemon starts it without a window of its own, with --sound so
    # that the audio libraries are opened too; the rate lines on stderr are asked for.
    (cd "$work" && LD_DEBUG=libs LD_DEBUG_OUTPUT=$ld_debug exec env -u XSCREENSAVER_WINDOW \
       KESTRUNE_HACK_VERBOSE=1 "$binary" --root --fps --sound >program.log 2>&1) &
    pid=$!
    trap 'kill "$pid" 2>/dev/null' EXIT
    # The first rate line comes a second into drawing: the GL driver is loaded by then.
    for _ in $(seq 150); do
      grep -q ' fps$' "$work/program.log" 2>/dev/null && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if ! grep -q ' fps$' "$work/program.log"; then
      echo "FAIL: the unpacked hack drew no frames"; cat "$work/program.log"; exit 1
    fi
    awk '$6 ~ /^\// && $6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" >>"$libraries"
    kill -TERM "$pid"
    # Ended by the signal itself, as the daemon's other hacks end: 128 + 15.
    wait "$pid"
    code=$?
    [ "$code" -eq 143 ] || { echo "FAIL: the hack ended with code $code after SIGTERM, not 143"; exit 1; }
    trap - EXIT
    dlopened=(libGLX_mesa.so.0 swrast_dri.so)
    ;;
  *)
    echo "usage: check_runtime_libraries.sh SCRATCH capture|effect|hack [X11-PROBE]"; exit 2 ;;
esac
# One file per process: the launcher's shell and its helpers have their own.
cat "$ld_debug".* | sed -n 's/^ *[0-9]*:\tcalling \(init\|fini\): \(\/.*\)$/\2/p' |
  sed 's/ \[[0-9]*\]$//' >>"$libraries"
ldd "$binary" | sed -n 's/.* => \(\/[^ ]*\) .*/\1/p; s/^\t\(\/[^ ]*\) .*/\1/p' >>"$libraries"
# Each file once, by its real path; the package's own files are not another package's.
xargs -r readlink -f <"$libraries" | sort -u | grep -v "^$root/" >"$libraries.real"
mv "$libraries.real" "$libraries"
echo "$(wc -l <"$libraries") shared libraries opened by the $program program"
# Without the libraries it opens with dlopen, the check would pass on any Depends.
for name in "${dlopened[@]}"; do
  grep -qF "/$name" "$libraries" || fail "no $name among the libraries: the collection is broken"
done

# --- the packages that own them ---
# On a merged-/usr system a package may ship a file as /lib/... while its real path is
# /usr/lib/...: dpkg knows it by the former, so both spellings are asked for.
declare -A library_of
while read -r library; do
  library_of[$library]=$library
  case $library in
    /usr/lib/* | /usr/lib64/*) library_of[${library#/usr}]=$library ;;
  esac
done <"$libraries"
declare -A owners
while IFS= read -r line; do
  [[ $line == diversion* ]] && continue
  library=${library_of[${line##*: }]:-}
  [ -n "$library" ] && owners[$library]+=" $(sed 's/:[a-z0-9]*//g; s/,//g' <<<"${line%: *}")"
done < <(dpkg-query -S "${!library_of[@]}" 2>/dev/null)

# --- the packages Depends brings in ---
# Names from Depends, every alternative included: apt installs one of them, and a library is
# covered by whichever this system has.
dependency_names() { sed 's/[,|]/\n/g' | sed 's/(.*)//; s/:[a-z0-9]*//; s/[[:space:]]//g' | grep .; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
dependency_names <<<"$depends" >"$work/declared.txt"
# The installed packages with their dependencies and what they provide; then the closure from
# the declared names, a virtual name standing for the installed packages that provide it.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Pre-Depends}, ${Depends}\t${Provides}\n' |
  awk -F'\t' -v declared="$work/declared.txt" '
    function names(field, out,   parts, n, i, name) {
      n = split(field, parts, /[,|]/)
      for (i = 1; i <= n; i++) {
        name = parts[i]
        sub(/\(.*\)/, "", name); sub(/:[a-z0-9]+/, "", name); gsub(/[[:space:]]/, "", name)
        if (name != "") out[name] = 1
      }
    }
    substr($1, 2, 1) == "i" {
      needs[$2] = needs[$2] ", " $3
      split("", provided); names($4, provided)
      for (name in provided) providers[name] = providers[name] " " $2
      installed[$2] = 1
    }
    END {
      while ((getline name < declared) > 0) queue[++tail] = name
      for (head = 1; head <= tail; head++) {
        name = queue[head]
        if (name in seen) continue
        seen[name] = 1
        if (name in installed) {
          print name
          split("", next_names); names(needs[name], next_names)
          for (n in next_names) queue[++tail] = n
        }
        if (name in providers) {
          count = split(providers[name], real, " ")
          for (i = 1; i <= count; i++) queue[++tail] = real[i]
        }
      }
    }' | sort -u >"$work/closure.txt"
echo "$(wc -l <"$work/closure.txt") installed packages reached from Depends"

while read -r library; do
  packages=${owners[$library]:-}
  if [ -z "$packages" ]; then
    fail "$library belongs to no package"
    continue
  fi
  covered=0
  for package in $packages; do
    grep -qxF "$package" "$work/closure.txt" && covered=1
  done
  [ "$covered" = 1 ] || fail "$library (from$packages) is not brought in by Depends"
done <"$libraries"

[ "$failures" -eq 0 ] && echo "every library the $program program opens is covered by Depends"
[ "$failures" -eq 0 ]
