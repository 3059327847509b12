#!/usr/bin/env bash
# The setup program under Wine, in a fresh prefix of its own, as a user runs it: installs it
# silently, reads what it made, starts the program through its Start-menu shortcut and the
# screensaver through the setting, uninstalls it silently and compares the prefix with how it
# was before; or walks its pages by keys; or uninstalls it while its screensaver runs. The
# pages and boxes are read through TEXT_PROBE (dialog_text_probe.cpp).
#
#   installer_under_wine.sh SCENARIO WINE SETUP_EXE SHORTCUT_PROBE PREFIX TEXT_PROBE SIDE_PICTURE
#
# Scenarios:
#   current-user  /S /CurrentUser, over a screensaver setting naming another one with
#                 screensavers off: the files in %LOCALAPPDATA%\Programs\Kestrune, the shortcut
#                 in the user's Start menu, the entry in HKCU's Uninstall key; screensavers on
#                 (ScreenSaveActive 1, and the session told through SystemParametersInfo) until
#                 the uninstall, which gives the former screensaver back and switches them off
#   all-users     /S as Wine's user, whose processes run elevated: Program Files, the common
#                 Start menu, HKLM's Uninstall key; no setting before (neither value), none after
#   pages         by keys, as a person goes through it: the welcome page with the project's
#                 side picture (SIDE_PICTURE, compared with the screen), Cancel asking first
#                 (No goes on, Yes quits with nothing installed), the MIT licence, the finish
#                 page with the picture again, and the installed files
#   in-use        the screensaver running full screen: the silent uninstall closes it and
#                 removes everything; its settings box open (which the uninstaller leaves
#                 alone): the silent uninstall fails with exit code 2 and removes nothing, and
#                 run by hand it asks the user to close it, and once that is done and Retry
#                 chosen, it removes everything
# The first two: the shortcut (read through IShellLinkW) targets the installed kestrune.exe with
# the install folder as its working folder, and the program started through it draws the
# textured floor; the Uninstall key holds its values; SCRNSAVE.EXE names the installed kestrune.scr, and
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
text_probe=$6
side_picture=$7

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

# Wine's relay trace, when WINEDEBUG asks for it, of SystemParametersInfoW alone.
trace_system_parameters() {
  run_and_settle reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
    /d user32.SystemParametersInfoW /f || fail "cannot set Wine's relay list"
}

# The calls SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, ...) in the relay trace FILE, as
# VALUE:FLAGS, one a line.
screensaver_switches() {
  sed -nE 's/.*Call user32\.SystemParametersInfoW\(00000011,([0-9a-f]+),[0-9a-f]+,([0-9a-f]+)\).*/\1:\2/p' "$1" |
    sed -E 's/^0+([0-9a-f])/\1/; s/:0+([0-9a-f])$/:\1/'
}

# The text of the visible windows captioned PREFIX..., from inside Wine, into work/NAME.
read_windows() {
  "$wine" "$text_probe" "$1" 2>/dev/null | tr -d '\r' >"$work/$2"
}

# Waits up to 30 s until a window captioned PREFIX... shows a line of text matching PATTERN
# (grep -E), its text then in work/NAME; fails naming WHAT otherwise.
expect_text() {
  local prefix=$1 pattern=$2 name=$3 what=$4 deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    read_windows "$prefix" "$name"
    sed -n 's/^text //p' "$work/$name" | grep -qE "$pattern" && return 0
    sleep 0.5
  done
  cat "$work/$name"
  fail "no $what (no text like '$pattern' in a window '$prefix...')"
}

# Waits up to 10 s until no window captioned PREFIX... shows text matching PATTERN; fails
# naming WHAT otherwise.
expect_text_gone() {
  local prefix=$1 pattern=$2 what=$3 deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    read_windows "$prefix" gone
    sed -n 's/^text //p' "$work/gone" | grep -qE "$pattern" || return 0
    sleep 0.5
  done
  fail "$what stayed"
}

# The newest visible X window whose caption matches PATTERN (a message box over its page), or
# nothing. Wine's X windows of one program are numbered as they are made.
visible_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | sort -n | tail -n 1
}

# Presses KEY in the visible window whose caption matches PATTERN.
press_in() {
  local window
  window=$(visible_window "$1")
  [ -n "$window" ] || fail "no visible window named like '$1'"
  hold_focus "$window" || fail "cannot give window $window the keyboard focus"
  xdotool key "$2"
}

# The setup program's side picture on the page shown in WINDOW, stretched to its place as the
# page stretches it, is SIDE_PICTURE rather than another one: the picture's place is the dark
# panel at the window's left, its size read from where the white text area and the grey button
# bar begin.
expect_side_picture() {
  local window=$1 what=$2 width height difference
  import -window "$window" "$work/page.png" || fail "no screenshot of $what"
  # The first bright row down the panel's left (the button bar), the first white column across
  # its middle (the text area).
  height=$(convert "$work/page.png" -crop 1x400+20+0 +repage -colorspace gray -threshold 50% txt:- |
    awk -F'[,: ]+' 'NR > 1 && /#FFFFFF/ { print $2; exit }')
  [ -n "$height" ] || fail "$what: no bottom edge of the side picture"
  width=$(convert "$work/page.png" -crop "400x1+0+$((height / 2))" +repage txt:- |
    awk -F'[,: ]+' 'NR > 1 && /#FFFFFF/ { print $1; exit }')
  [ -n "$width" ] || fail "$what: no right edge of the side picture"
  convert "$work/page.png" -crop "${width}x${height}+0+0" +repage "$work/panel.png"
  convert "$side_picture" -resize "${width}x${height}!" "$work/expected.png"
  difference=$(compare -metric RMSE "$work/panel.png" "$work/expected.png" null: 2>&1 |
    sed -nE 's/.*\(([0-9.e-]+)\).*/\1/p')
  echo "$what: the side picture ${width}x$height, $difference from ours (RMSE, 0 to 1)"
  awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.05) }' ||
    fail "$what: the side picture is not the project's ($difference)"
}

case "$scenario" in
current-user | pages | in-use) mode_switch=/CurrentUser ;;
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
trace_system_parameters
if [ "$scenario" = current-user ]; then
  run_and_settle reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d "$other_screensaver" /f ||
    fail "cannot set a screensaver beforehand"
  run_and_settle reg add "$desktop_key" /v ScreenSaveActive /t REG_SZ /d 0 /f ||
    fail "cannot switch screensavers off beforehand"
fi
if [ "$scenario" != all-users ]; then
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
unix_dir=$(winepath -u "$install_dir")
# shellcheck disable=SC2206 # the list's names, one word each
installed_files=(kestrune.exe kestrune.scr ${KESTRUNE_DATA_FILES:?no list of the data files}
                 README.txt LICENSE.txt uninstall.exe)

expect_installed() {
  local name
  for name in "${installed_files[@]}"; do
    [ -f "$unix_dir/$name" ] || fail "no $install_dir\\$name${1:+ $1}"
  done
}

# The prefix's files and registry as they were before the installation.
expect_as_before() {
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
}

if [ "$scenario" = pages ]; then
  # Cancel on the welcome page asks first; No goes on, Yes quits.
  start_wine "$setup" "$mode_switch"
  window=$(wait_for_window '^Kestrune Setup') || fail "$window"
  expect_text "Kestrune Setup" "^Welcome to Kestrune Setup$" welcome "welcome page"
  expect_side_picture "$window" "the welcome page"
  press_in '^Kestrune Setup' Escape
  expect_text "Kestrune Setup" "Are you sure you want to quit Kestrune Setup\\?" question \
    "question before quitting"
  press_in '^Kestrune Setup$' n
  expect_text_gone "Kestrune Setup" "Are you sure" "the question, after No,"
  grep -qx "text Welcome to Kestrune Setup" "$work/gone" || fail "No left the welcome page"
  press_in '^Kestrune Setup' Escape
  expect_text "Kestrune Setup" "Are you sure you want to quit" question "the question again"
  press_in '^Kestrune Setup$' y
  expect_exit 1 20 "Yes to the question"
  [ ! -e "$unix_dir" ] || fail "quitting at the welcome page left $install_dir"
  wineserver -w
  echo "Cancel asks first; No goes on; Yes quits, with nothing installed"

  # Through every page by keys: Next, I Agree, the user's own installation, the parts, the
  # folder, Install; the finish page's start of the program unticked, Finish.
  start_wine "$setup" "$mode_switch"
  window=$(wait_for_window '^Kestrune Setup') || fail "$window"
  expect_text "Kestrune Setup" "^Welcome to Kestrune Setup$" welcome "welcome page"
  press_in '^Kestrune Setup' Return
  expect_text "Kestrune Setup" "^License Agreement$" licence "licence page"
  for line in "MIT License" "Copyright \\(c\\) [0-9]+ The Kestrune developers" \
              "Permission is hereby granted, free of charge"; do
    grep -qE "^text .*$line" "$work/licence" || fail "the licence page lacks '$line'"
  done
  press_in '^Kestrune Setup' Return
  expect_text "Kestrune Setup" "^Choose Users$" users "choice of users"
  press_in '^Kestrune Setup' Return
  expect_text "Kestrune Setup" "^Choose Components$" components "choice of parts"
  press_in '^Kestrune Setup' Return
  expect_text "Kestrune Setup" "^Choose Install Location$" folder "choice of folder"
  press_in '^Kestrune Setup' Return
  expect_text "Kestrune Setup" "^Completing Kestrune Setup$" finish "finish page"
  grep -qx "text Start Kestrune" "$work/finish" || fail "the finish page offers no start"
  expect_side_picture "$window" "the finish page"
  press_in '^Kestrune Setup' space
  press_in '^Kestrune Setup' Return
  expect_exit 0 20 Finish
  wineserver -w
  expect_installed "after the pages"
  [ -z "$(visible_window '^Kestrune   -=')" ] || fail "the program started, unticked"
  echo "welcome, licence, users, parts, folder, progress and finish by keys: installed"
  passed=yes
  echo "PASS: $scenario"
  exit 0
fi

if [ "$scenario" = in-use ]; then
  # shellcheck disable=SC2086 # one switch
  run_and_settle "$setup" /S $mode_switch || fail "the setup program failed"
  expect_installed
  # The screensaver full screen, started by the setting as Windows starts it: the silent
  # uninstall (the command Apps & features runs) closes it and removes everything.
  setting=$(registry_value "$desktop_key" SCRNSAVE.EXE | sed -nE 's/^REG_SZ (.*)$/\1/p')
  clear_screen
  start_wine "$setting" /s
  window=$(wait_for_window '^Kestrune   -=\[ FPS:[0-9]+ \]=-$') || fail "$window"
  run_and_settle "$install_dir\\uninstall.exe" /$mode /S || fail "the uninstaller failed"
  expect_exit 0 10 "the uninstall"
  [ ! -e "$unix_dir" ] || fail "the uninstall with the screensaver running left $(ls "$unix_dir")"
  expect_as_before
  echo "the running screensaver closed, everything removed"

  # The settings box of the screensaver open, which holds kestrune.scr and is not closed for
  # the user. The uninstaller runs from a copy outside the folder, as it does itself, told the
  # folder (_?=), so that its exit code is its own.
  # shellcheck disable=SC2086 # one switch
  run_and_settle "$setup" /S $mode_switch || fail "the setup program failed"
  start_wine "$install_dir\\kestrune.scr" /c
  window=$(wait_for_window '^Kestrune Screensaver$') || fail "$window"
  cp "$unix_dir/uninstall.exe" "$work/uninstall-copy.exe"
  "$wine" "$work/uninstall-copy.exe" /$mode /S "_?=$install_dir" </dev/null >>"$work/wine.log" 2>&1
  code=$?
  [ "$code" -eq 2 ] || fail "the silent uninstall ended with $code, the screensaver held"
  expect_installed "after the refused uninstall"
  setting=$(registry_value "$desktop_key" SCRNSAVE.EXE | sed -nE 's/^REG_SZ (.*)$/\1/p')
  [ "$(winepath -u "$setting")" -ef "$unix_dir/kestrune.scr" ] ||
    fail "the refused uninstall changed SCRNSAVE.EXE to '$setting'"
  echo "silently, with the screensaver held: exit code 2, nothing removed"

  # By hand: Uninstall on the confirmation page, the box asking to close the screensaver, the
  # user closes it (Wine gives no keyboard to another program's window behind the box, so its
  # process is ended) and chooses Retry; then Close.
  settings_pid=$(xprop -id "$window" _NET_WM_PID | sed -nE 's/.* = ([0-9]+)$/\1/p')
  [ -n "$settings_pid" ] || fail "the settings box has no process id"
  "$wine" "$work/uninstall-copy.exe" /$mode "_?=$install_dir" </dev/null >"$work/uninstall.out" 2>&1 &
  uninstall_pid=$!
  window=$(wait_for_window '^Kestrune Uninstall') || fail "$window"
  expect_text "Kestrune Uninstall" "^Uninstall Kestrune$" confirm "confirmation page"
  press_in '^Kestrune Uninstall' Return
  expect_text "Kestrune Uninstall" "^Kestrune is still running" asked "question to close it"
  expect_installed "while the question is asked"
  kill "$settings_pid"
  expect_exit 143 10 "the end of its process"
  press_in '^Kestrune Uninstall$' Return
  expect_text "Kestrune Uninstall" "^Uninstall was completed successfully\\.$" completed "completion"
  press_in '^Kestrune Uninstall' Return
  wait "$uninstall_pid"
  code=$?
  [ "$code" -eq 0 ] || fail "the uninstall by hand ended with $code"
  wineserver -w
  rm -f "$work/uninstall-copy.exe"
  [ ! -e "$unix_dir" ] || fail "the uninstall by hand left $(ls "$unix_dir")"
  expect_as_before
  echo "by hand, with the screensaver held: asked, then everything removed after Retry"
  passed=yes
  echo "PASS: $scenario"
  exit 0
fi

# The silent installation, its call of SystemParametersInfoW traced.
# shellcheck disable=SC2086 # no switch or one
WINEDEBUG=-all,+relay "$wine" "$setup" /S $mode_switch </dev/null >/dev/null 2>"$work/install.relay" ||
  fail "the setup program failed"
wineserver -w
expect_installed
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
# Screensavers on, in the stored setting and in the session (SPI_SETSCREENSAVEACTIVE, TRUE,
# SPIF_SENDCHANGE).
active=$(registry_value "$desktop_key" ScreenSaveActive)
echo "ScreenSaveActive $active; told the session: $(screensaver_switches "$work/install.relay" | tr '\n' ' ')"
[ "$active" = "REG_SZ 1" ] || fail "ScreenSaveActive is '$active' after the install"
[ "$(screensaver_switches "$work/install.relay")" = "1:2" ] ||
  fail "the session was not told once that screensavers are on"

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
WINEDEBUG=-all,+relay "$wine" "$uninstaller" "${switches[@]}" </dev/null >/dev/null \
  2>"$work/uninstall.relay" || fail "the uninstaller failed"
wineserver -w
# The session told that screensavers are as they were: off here, on (the default) where
# no setting was stored.
told=$(screensaver_switches "$work/uninstall.relay" | tr '\n' ' ')
echo "the uninstall told the session: $told"
if [ "$scenario" = current-user ]; then
  setting=$(registry_value "$desktop_key" SCRNSAVE.EXE | sed -nE 's/^REG_SZ (.*)$/\1/p')
  [ "$setting" = "$other_screensaver" ] || fail "SCRNSAVE.EXE is '$setting' after the uninstall"
  active=$(registry_value "$desktop_key" ScreenSaveActive)
  [ "$active" = "REG_SZ 0" ] || fail "ScreenSaveActive is '$active' after the uninstall"
  [ "$told" = "0:2 " ] || fail "the session was not told once that screensavers are off"
else
  [ "$told" = "1:2 " ] || fail "the session was not told once that screensavers are on"
fi
expect_as_before
passed=yes
echo "PASS: $scenario"
