#!/usr/bin/env bash
# The setup program under Wine, in a fresh prefix of its own, as a user runs it: installs it
# silently, reads what it made, starts the program through its Start-menu shortcut and the
# screensaver through the setting, uninstalls it silently and compares the prefix with how it
# was before.
#
#   installer_under_wine.sh SCENARIO WINE SETUP_EXE SHORTCUT_PROBE PREFIX
#
# Scenarios:
#   current-user  /S /CurrentUser, over a screensaver setting naming another one: the files in
#                 %LOCALAPPDATA%\Programs\Kestrune, the shortcut in the user's Start menu, the
#                 entry in HKCU's Uninstall key; the setting gets the former one back
#   all-users     /S as Wine's user, whose processes run elevated: Program Files, the common
#                 Start menu, HKLM's Uninstall key; no setting before, none after
# Both: the shortcut (read through IShellLinkW) targets the installed kestrune.exe with the
# install folder as its working folder, and the program started through it draws the textured
# floor; the Uninstall key holds its values; SCRNSAVE.EXE names the installed kestrune.scr, and
# (all-users, whose short path is the 8.3 form of "Program Files") the screensaver started by
# that value from an empty folder finds its pictures; the QuietUninstallString leaves the files
# and the registry as they were, apart from the volatile parts named below.
#
# PREFIX is made anew on each run, and removed after a pass (left for a look after a failure).
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=wine_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_helpers.sh"

setup=$3
probe=$4
export WINEPREFIX=$5

[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is empty)"
export WINEDEBUG=-all
# Wine's menu builder would mirror the shortcut into the Linux desktop's menus, outside the
# prefix.
export WINEDLLOVERRIDES=winemenubuilder.exe=d

version=$(basename "$setup" | sed -nE 's/^kestrune-(.+)-setup\.exe$/\1/p')
[ -n "$version" ] || fail "cannot read the version from $(basename "$setup")"

passed=no
# This prefix's own server, started by this script, ends; the prefix goes after a pass.
end_prefix() {
  wineserver -k 2>/dev/null
  [ "$passed" = no ] || rm -rf "$WINEPREFIX"
}
cleanup_hook=end_prefix
begin_wine_work

# Runs a Windows command of this prefix and waits for the prefix's server to end, so that what
# it wrote is on the disk and the next start meets no server on its way out.
run_and_settle() {
  "$wine" "$@" </dev/null >>"$work/wine.log" 2>&1
  local code=$?
  wineserver -w
  return $code
}

# The prefix as a list: every path under drive_c, and every registry key and value (regedit's
# export, UTF-16, one line per key or value with its key in front), less what Wine changes by
# itself on each start and what the uninstaller cannot remove:
# - the display and monitor device classes, {4D36E968-...} and {4D36E96E-...}, which Wine's
#   display driver writes again at each start (their default value, DriverDateData);
# - the sound devices (HKLM's MMDevices and the user's Software\Wine\Drivers), which Wine
#   enters the first time a program of the prefix opens the sound, as kestrune.exe does;
# - %TEMP%\~nsu*.tmp: NSIS's uninstaller runs from a copy of itself there, so that it can delete
#   the installed one, and that copy cannot delete itself.
snapshot() {
  local name=$1
  (cd "$WINEPREFIX/drive_c" && find . | sort) |
    grep -vE '^\./users/[^/]+/(AppData/Local/)?Temp/~nsu[^/]*\.tmp(/|$)' >"$work/$name.files"
  run_and_settle regedit /E "$(winepath -w "$work/$name.reg")" || fail "regedit /E failed"
  iconv -f UTF-16 -t UTF-8 "$work/$name.reg" | tr -d '\r' | awk '
    /^\[/ { key = $0; print key; next }
    # A value written over several lines ends each but the last with a backslash.
    /\\$/ { line = line substr($0, 1, length($0) - 1); next }
    { line = line $0; if (line != "") print key "\t" line; line = "" }' |
    grep -vE '^\[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Class\\\{4D36E96(8|E)-E325-11CE-BFC1-08002BE10318\}' |
    grep -vE '^\[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\MMDevices(\\|\])' |
    grep -vE '^\[HKEY_(CURRENT_USER|USERS\\S-[0-9-]+)\\Software\\Wine\\Drivers(\\|\])' |
    sort >"$work/$name.registry"
}

# One value of a registry key, as reg query prints it: TYPE VALUE.
registry_value() {
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -nE "s/^ +${2//./\\.} +(REG_[A-Z_]+) +(.*)$/\1 \2/p"
}

case "$scenario" in
current-user) mode_switch=/CurrentUser ;;
all-users) mode_switch="" ;;
*) fail "unknown scenario '$scenario'" ;;
esac

# A fresh prefix, booted once, before anything is timed or compared.
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i >/dev/null 2>&1
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || fail "the prefix did not boot"
wine_user_folder=""
for folder in "$WINEPREFIX"/drive_c/users/*/; do
  folder=$(basename "$folder")
  [ "$folder" = Public ] || wine_user_folder=$folder
done
[ -n "$wine_user_folder" ] || fail "the prefix has no user's folder"
profile="C:\\users\\$wine_user_folder"

desktop_key='HKCU\Control Panel\Desktop'
other_screensaver='C:\windows\system32\other.scr'
if [ "$scenario" = current-user ]; then
  run_and_settle reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d "$other_screensaver" /f ||
    fail "cannot set a screensaver beforehand"
  root_key=HKCU
  install_dir="$profile\\AppData\\Local\\Programs\\Kestrune"
  start_menu="$profile\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
  mode=CurrentUser
else
  root_key=HKLM
  install_dir='C:\Program Files\Kestrune'
  start_menu='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
  mode=AllUsers
fi
snapshot before

# The silent installation.
# shellcheck disable=SC2086 # no switch or one
run_and_settle "$setup" /S $mode_switch || fail "the setup program failed"
unix_dir=$(winepath -u "$install_dir")
for name in kestrune.exe kestrune.scr ${KESTRUNE_DATA_FILES:?no list of the data files} README.txt \
            LICENSE.txt uninstall.exe; do
  [ -f "$unix_dir/$name" ] || fail "no $install_dir\\$name"
done
echo "installed in $install_dir"

# Apps & features' entry.
uninstall_key="$root_key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrune"
check_value() {
  local found
  found=$(registry_value "$uninstall_key" "$1")
  [ "$found" = "$2" ] || fail "$1 is '$found', expected '$2'"
}
check_value DisplayName "REG_SZ Kestrune"
check_value DisplayVersion "REG_SZ $version"
check_value Publisher "REG_SZ The Kestrune developers"
check_value DisplayIcon "REG_SZ $install_dir\\kestrune.exe,0"
check_value InstallLocation "REG_SZ $install_dir"
check_value UninstallString "REG_SZ \"$install_dir\\uninstall.exe\" /$mode"
check_value QuietUninstallString "REG_SZ \"$install_dir\\uninstall.exe\" /$mode /S"
# In KiB: the installed files' size, give or take a KiB a file for the rounding.
size=$(registry_value "$uninstall_key" EstimatedSize | sed -nE 's/^REG_DWORD 0x([0-9a-f]+)$/\1/p')
[ -n "$size" ] || fail "no EstimatedSize DWORD"
size=$((16#$size))
actual=$(find "$unix_dir" -type f -printf '%s\n' | awk '{ sum += $1 } END { print int(sum / 1024) }')
echo "EstimatedSize $size KiB, the folder $actual KiB"
if [ $((size - actual)) -gt 12 ] || [ $((actual - size)) -gt 12 ]; then
  fail "EstimatedSize is $size KiB, the folder holds $actual KiB"
fi

# The shortcut, read as the shell reads it.
link="$start_menu\\Kestrune.lnk"
[ -f "$(winepath -u "$link")" ] || fail "no shortcut $link"
"$wine" "$probe" "$link" >"$work/link.crlf" 2>"$work/probe.err" ||
  fail "the probe cannot read the shortcut: $(cat "$work/probe.err")"
tr -d '\r' <"$work/link.crlf" >"$work/link"
cat "$work/link"
grep -qxF "target $install_dir\\kestrune.exe" "$work/link" || fail "the shortcut's target is wrong"
grep -qxF "working $install_dir" "$work/link" || fail "the shortcut's working folder is wrong"
grep -qxF "arguments " "$work/link" || fail "the shortcut passes arguments"

# The screensaver setting names the installed screensaver, by its short path or its full one.
setting=$(registry_value "$desktop_key" SCRNSAVE.EXE | sed -nE 's/^REG_SZ (.*)$/\1/p')
echo "SCRNSAVE.EXE $setting"
if [ -z "$setting" ] || [ ! "$(winepath -u "$setting")" -ef "$unix_dir/kestrune.scr" ]; then
  fail "SCRNSAVE.EXE is '$setting', not the installed kestrune.scr"
fi
[[ $setting != *" "* ]] || fail "SCRNSAVE.EXE has a space, and Windows runs it unquoted"

# The program started through the shortcut, from a folder without data, as the Start menu
# starts it: the shell resolves the link and starts its target in its working folder. start
# returns once it has, so the program is followed by its window's process (Wine's X driver
# gives the window the process's own id).
empty=$work/empty
mkdir -p "$empty"
xsetroot -solid black
(cd "$empty" && "$wine" start "$link") >"$work/stdout" 2>"$work/stderr" ||
  fail "start could not open the shortcut: $(tail -n 3 "$work/stderr")"
window=$(wait_for_window '^Kestrune   -=\[ FPS:[0-9]+ \]=-$') || fail "$window"
program_pid=$(xprop -id "$window" _NET_WM_PID | sed -nE 's/.* = ([0-9]+)$/\1/p')
[ -n "$program_pid" ] || fail "the window has no process id"
sleep 1
import -window "$window" "$work/program.png" || fail "no screenshot of the program"
expect_textured_floor "$work/program.png" "kestrune.exe through the shortcut"
press_until_it_ends "$window" alt+F4 "$program_pid" 3 5 || fail "the program did not end on Alt+F4"
wineserver -w

# As Windows starts the screensaver: the setting's value and /s, unquoted, from elsewhere.
if [ "$scenario" = all-users ]; then
  clear_screen
  (cd "$empty" && WINEDEBUG=-all,trace+wincodecs exec "$wine" "$setting" /s) \
    >"$work/stdout" 2>"$work/stderr" &
  wine_pid=$!
  window=$(wait_for_window '^Kestrune   -=\[ FPS:[0-9]+ \]=-$') || fail "$window"
  expect_screensaver_with_its_pictures "the screensaver by SCRNSAVE.EXE"
  wineserver -w
fi

# The silent uninstallation, by the command Apps & features would run for it.
quiet=$(registry_value "$uninstall_key" QuietUninstallString | sed -nE 's/^REG_SZ (.*)$/\1/p')
uninstaller=$(sed -nE 's/^"([^"]+)".*/\1/p' <<<"$quiet")
read -ra switches <<<"$(sed -nE 's/^"[^"]+" *(.*)$/\1/p' <<<"$quiet")"
run_and_settle "$uninstaller" "${switches[@]}" || fail "the uninstaller failed"
if [ "$scenario" = current-user ]; then
  setting=$(registry_value "$desktop_key" SCRNSAVE.EXE | sed -nE 's/^REG_SZ (.*)$/\1/p')
  [ "$setting" = "$other_screensaver" ] || fail "SCRNSAVE.EXE is '$setting' after the uninstall"
fi
snapshot after
if ! diff "$work/before.files" "$work/after.files" >"$work/files.diff"; then
  cat "$work/files.diff"
  fail "the prefix's files differ after the uninstall"
fi
if ! diff "$work/before.registry" "$work/after.registry" >"$work/registry.diff"; then
  cat "$work/registry.diff"
  fail "the registry differs after the uninstall"
fi
echo "files and registry as before: $(wc -l <"$work/before.files") paths, $(wc -l <"$work/before.registry") keys and values"
passed=yes
echo "PASS: $scenario"
