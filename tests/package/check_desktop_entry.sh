#!/usr/bin/env bash
# The unpacked package's desktop entry: desktop-file-validate finds nothing to say about it, its
# icon name has the icon theme's files, and the entry started the way a menu starts it (gio
# launch, from a home folder without data, with the unpacked bin/ on PATH) shows the effect,
# running the real program in the data folder, in a window whose class the entry names, which
# then closes on request.
# Usage: check_desktop_entry.sh SCRATCH X11-PROBE HAS-EFFECT
set -uo pipefail
scratch=$1
x11_probe=$2
has_effect=$3
root=$scratch/root
entry=$root/usr/share/applications/kestrune.desktop
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
# Every failed check is reported, not only the first.
fail_goes_on=1

if [ "$has_effect" != 1 ]; then
  [ ! -e "$entry" ] || { echo "FAIL: a desktop entry without the program it starts"; exit 1; }
  echo "SKIP: this build has no kestrune program, so no desktop entry"
  exit 77
fi
[ -f "$entry" ] || { echo "FAIL: the package has no /usr/share/applications/kestrune.desktop"; exit 1; }

# Errors, warnings and hints alike: a clean entry gives no output at all.
report=$(desktop-file-validate "$entry" 2>&1)
[ -z "$report" ] || fail "desktop-file-validate: $report"

key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = kestrune ] || fail "Exec is \"$(key Exec)\", not the launcher kestrune"
icon=$(key Icon)
for file in 48x48/apps/$icon.png 256x256/apps/$icon.png scalable/apps/$icon.svg; do
  [ -f "$root/usr/share/icons/hicolor/$file" ] ||
    fail "Icon=$icon, but the package has no /usr/share/icons/hicolor/$file"
done

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no DISPLAY for the launch (scripts/test.sh starts an Xvfb and exports it)"
  [ "$failures" -eq 0 ] && exit 77
  exit 1
fi

# A menu starts the entry in the user's home folder; here one with no data files in it.
home=$scratch/desktop-home
rm -rf "$home"
mkdir -p "$home"
before=$(xdotool search --name '^Kestrune' 2>/dev/null | sort)
(cd "$home" && HOME=$home PATH="$root/usr/bin:$PATH" SDL_AUDIODRIVER=dummy \
   gio launch "$entry" >"$scratch/desktop-launch.log" 2>&1) ||
  { fail "gio launch failed: $(cat "$scratch/desktop-launch.log")"; exit 1; }

# The launched program is no child of this script: its window is found as the new Kestrune
# window, and its process through the window's _NET_WM_PID.
window=""
for _ in $(seq 100); do
  window=$(comm -13 <(echo "$before") \
             <(xdotool search --onlyvisible --name '^Kestrune' 2>/dev/null | sort) | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  fail "no Kestrune window appeared: $(cat "$scratch/desktop-launch.log")"; exit 1
fi
pid=$(xdotool getwindowpid "$window")
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; }
trap cleanup EXIT
echo "window $window of process $pid: $(xdotool getwindowname "$window")"

[ "$(readlink "/proc/$pid/exe")" = "$root/usr/libexec/kestrune/kestrune" ] ||
  fail "the window belongs to $(readlink "/proc/$pid/exe"), not the unpacked program"
[ "$(readlink "/proc/$pid/cwd")" = "$root/usr/share/kestrune" ] ||
  fail "the program runs in $(readlink "/proc/$pid/cwd"), not in the data folder"
# Docks and task bars match the window to its entry by the class.
class=$(xprop -id "$window" WM_CLASS)
grep -q "\"$(key StartupWMClass)\"" <<<"$class" ||
  fail "StartupWMClass=$(key StartupWMClass), but the window's $class"

sleep 2
kill -0 "$pid" 2>/dev/null || fail "the effect ended by itself"
"$x11_probe" close "$window" || fail "could not send the close request"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "still running 10 s after the close request"
else
  pid=""
fi

[ "$failures" -eq 0 ] && echo "desktop entry good"
[ "$failures" -eq 0 ]
