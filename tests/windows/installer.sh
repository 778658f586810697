#!/usr/bin/env bash
# The NSIS installer under wine, in the prefix and on the X display
# scripts/test-windows set up (WINEPREFIX, DISPLAY); wine's user is an
# administrator:
#   - silent (/S), for all users by default: Program Files with the DLL,
#     the manual, the licences and the uninstaller; a Start-menu entry in the
#     common Start menu that names no save folder (orvane finds Pictures
#     itself); the machine's Apps & features entry with its links; the
#     description of both; the installed orvane.exe answers
#     --version;
#   - with orvane running, setup and uninstall stop with exit code 2 and
#     change nothing;
#   - a silent uninstall takes all of it away again, file for file and the
#     registry entries;
#   - /CurrentUser: the user's Programs folder, Start menu and entry; an
#     /AllUsers install beside it stops (exit code 3); its uninstall leaves
#     nothing;
#   - over 0.2.0 (its installer script, tests/windows/orvane-0.2.0.nsi, built
#     over today's files): one entry in Apps & features, one Start-menu
#     entry;
#   - with SHOTS given: the installer's pages, clicked through with Return,
#     as pictures SHOTS/installer-N-PAGE.png (the program moved aside while
#     the last one, with "Run orvane", is up: it would ask the public
#     service).
# Usage: installer.sh SETUP_EXE VERSION WINE64 STAGE [SHOTS]
#   STAGE: the folder of the files the installer holds (for the 0.2.0 one).
source "$(dirname "$0")/../window/lib.sh"
work_init ""
setup=$1 version=$2 wine=$3 stage=$4 shots=${5:-}
[[ -n ${WINEPREFIX:-} && -n ${DISPLAY:-} ]] || fail "WINEPREFIX and DISPLAY must be set"
c=$WINEPREFIX/drive_c
fonts=$c/windows/Fonts
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\orvane'
cleanup() {
  local rc=$?
  rm -f "$fonts/ipag.ttf"
  set +e
  (exit "$rc")
  win_cleanup
}
trap cleanup EXIT

# The prefix's files, but for the temporary folders (the uninstaller runs
# from a copy there, as NSIS uninstallers do) and wine's own windows folder.
files() {
  (cd "$c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -path './users/*/AppData/Local/Temp' -prune -o -print | sort)
}
query() {  # ROOT VALUE: the value in the uninstall entry under ROOT (HKLM, HKCU)
  "$wine" reg query "$1\\$key" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v v="$2" '$1 == v { $1 = $2 = ""; sub(/^ +/, ""); print }'
}
installed_files() {  # DIR
  for f in orvane.exe SDL.dll LICENSE.txt README.txt orvane.html uninstall.exe \
           licenses/SDL-LGPL-2.1.txt licenses/SDL_image-zlib.txt licenses/SDL_ttf-zlib.txt \
           licenses/FreeType-FTL.txt licenses/RE2-BSD-3-Clause.txt licenses/PATCHES.txt; do
    [[ -f $1/$f ]] || fail "not installed: $1/$f"
  done
}
menu_entries() { find "$c" -path '*/Start Menu/Programs/orvane.lnk' | sed "s|^$c/||" | sort; }
uninstall() {  # ROOT DIR: the entry's quiet uninstall, then wait for its copy to end
  local cmd
  cmd=$(query "$1" QuietUninstallString)
  [[ -n $cmd ]] || fail "no QuietUninstallString in $1"
  # The uninstaller's path in its quotes, then its arguments.
  eval "set -- $cmd"
  "$wine" "$@" >"$WORK/uninstall.log" 2>&1 || fail "the uninstaller failed: $(cat "$WORK/uninstall.log")"
  wait_for 30 test ! -e "$2" || fail "$2 is still there: $(ls -A "$2")"
}
gone() {  # ROOT: the entry has gone
  wait_for 10 eval '[[ -z $(query '"$1"' DisplayName) ]]' || fail "the $1 uninstall entry is still there"
}
same_as_before() {
  files >"$WORK/after.txt"
  diff "$WORK/before.txt" "$WORK/after.txt" >"$WORK/left.txt" ||
    fail "the prefix differs from before the install: $(cat "$WORK/left.txt")"
}

all="$c/Program Files/orvane"
mine=$(find "$c/users" -maxdepth 1 -mindepth 1 -type d ! -name Public | head -n1)/AppData/Local/Programs/orvane
[[ ! -e $all && ! -e $mine ]] || fail "orvane is installed in the prefix already"
files >"$WORK/before.txt"

# For all users, silently.
"$wine" "$setup" /S >"$WORK/setup.log" 2>&1 || fail "the installer failed: $(cat "$WORK/setup.log")"
installed_files "$all"
expect_eq "ProgramData/Microsoft/Windows/Start Menu/Programs/orvane.lnk" "$(menu_entries)" "Start-menu entries"
lnk="$c/$(menu_entries)"
# The shortcut's text (UTF-16 inside the .lnk) names the program and no save folder.
strings -el "$lnk" | grep -q 'orvane\.exe' || fail "the Start-menu entry does not start orvane.exe"
! strings -el "$lnk" | grep -q -- '--save-dir' || fail "the Start-menu entry fixes a save folder"
expect_eq orvane "$(query HKLM DisplayName)" "DisplayName"
expect_eq "$version" "$(query HKLM DisplayVersion)" "DisplayVersion"
expect_eq "the orvane authors" "$(query HKLM Publisher)" "Publisher"
expect_eq "https://github.com/orvane/orvane" "$(query HKLM URLInfoAbout)" "URLInfoAbout"
expect_eq "https://github.com/orvane/orvane#windows" "$(query HKLM HelpLink)" "HelpLink"
expect_eq '"C:\Program Files\orvane\uninstall.exe" /S /AllUsers' "$(query HKLM QuietUninstallString)" \
  "QuietUninstallString"
for v in DisplayIcon UninstallString EstimatedSize NoModify NoRepair; do
  [[ -n $(query HKLM "$v") ]] || fail "no $v in the uninstall entry"
done
[[ -z $(query HKCU DisplayName) ]] || fail "an entry for the user as well"
# One description fits both: the uninstaller carries the installer's.
for f in "$setup" "$all/uninstall.exe"; do
  strings -el "$f" | grep -qxF "orvane $version setup and uninstall" ||
    fail "$(basename "$f")'s description: $(strings -el "$f" | grep '^orvane ')"
done
said=$("$wine" 'C:\Program Files\orvane\orvane.exe' --version 2>&1 | tr -d '\r')
expect_eq "orvane $version" "$said" "the installed orvane.exe --version"

# orvane running (its window up, with the service refused): setup and
# uninstall stop, and say why.
cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$fonts/ipag.ttf"
(cd "$WORK" && exec "$wine" 'C:\Program Files\orvane\orvane.exe' --service "127.0.0.1:$SERVICE_PORT" \
  >"$WORK/out.log" 2>"$WORK/err.log") &
# shellcheck disable=SC2034  # lib.sh's wait_exit and cleanup read it
ORVANE_PID=$!
WID=""
wait_for 20 find_window || fail "the installed orvane.exe shows no window"
rc=0
"$wine" "$setup" /S >"$WORK/setup.log" 2>&1 || rc=$?
expect_eq 2 "$rc" "exit code of setup while orvane runs"
rc=0
"$wine" "$all/uninstall.exe" /S /AllUsers >"$WORK/uninstall.log" 2>&1 || rc=$?
# The first uninstaller hands over to its copy; that one's code is the one to read.
sleep 2
installed_files "$all"
[[ -n $(query HKLM DisplayName) ]] || fail "the uninstaller went on while orvane ran"
send_keys q
wait_exit
rm -f "$fonts/ipag.ttf"

uninstall HKLM "$all"
gone HKLM
same_as_before

# For this user alone.
"$wine" "$setup" /S /CurrentUser >"$WORK/setup.log" 2>&1 || fail "the installer failed: $(cat "$WORK/setup.log")"
installed_files "$mine"
menu=$(menu_entries)
[[ $menu == users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/orvane.lnk ]] ||
  fail "the Start-menu entry is not the user's: $menu"
[[ -z $(query HKLM DisplayName) ]] || fail "an entry for the machine after /CurrentUser"
expect_eq orvane "$(query HKCU DisplayName)" "the user's DisplayName"
[[ $(query HKCU QuietUninstallString) == *'\AppData\Local\Programs\orvane\uninstall.exe" /S /CurrentUser' ]] ||
  fail "the user's QuietUninstallString: $(query HKCU QuietUninstallString)"
# Beside it, for all users: refused, nothing changed.
rc=0
"$wine" "$setup" /S /AllUsers >"$WORK/setup.log" 2>&1 || rc=$?
expect_eq 3 "$rc" "exit code of /AllUsers beside a /CurrentUser install"
[[ ! -e $all && -z $(query HKLM DisplayName) ]] || fail "/AllUsers installed beside /CurrentUser"
uninstall HKCU "$mine"
gone HKCU
same_as_before

# Over 0.2.0: its installer, built from its script over today's files.
makensis -V1 -NOCD -DVERSION=0.2.0 -DSTAGE="$stage" -DICON="$(dirname "$0")/../../data/icons/orvane.ico" \
  -DOUTFILE="$WORK/old-setup.exe" -DSIZE_KB=1 "$(dirname "$0")/orvane-0.2.0.nsi" >/dev/null
"$wine" "$WORK/old-setup.exe" /S >"$WORK/setup.log" 2>&1 || fail "0.2.0's installer failed"
expect_eq 0.2.0 "$(query HKLM DisplayVersion)" "0.2.0's entry"
old_menu=$(menu_entries)
"$wine" "$setup" /S >"$WORK/setup.log" 2>&1 || fail "the installer over 0.2.0 failed: $(cat "$WORK/setup.log")"
expect_eq "$version" "$(query HKLM DisplayVersion)" "the entry after the upgrade"
[[ -z $(query HKCU DisplayName) ]] || fail "a second entry after the upgrade"
expect_eq "ProgramData/Microsoft/Windows/Start Menu/Programs/orvane.lnk" "$(menu_entries)" \
  "Start-menu entries after the upgrade (0.2.0 had $old_menu)"
uninstall HKLM "$all"
gone HKLM
same_as_before

# The pages, one picture each, then "Run orvane".
if [[ -n $shots ]]; then
  mkdir -p "$shots"
  (exec "$wine" "$setup" >"$WORK/setup.log" 2>&1) &
  # shellcheck disable=SC2034  # lib.sh's wait_exit and cleanup read it
  ORVANE_PID=$!
  # The caption ends in a blank.
  setup_window() { WID=$(xdotool search --onlyvisible --name "^orvane $version Setup *$" 2>/dev/null | head -n1) && [[ -n $WID ]]; }
  wait_for 20 setup_window || fail "no installer window"
  n=0
  for page in license scope folder finish; do  # the files page goes on by itself
    sleep 1.5  # the page drawn, the files copied
    n=$((n + 1))
    import -window "$WID" "$shots/installer-$n-$page.png"
    # "Run orvane", checked, would start the program against the public
    # service it is made for. Where the box sits differs between wine's
    # versions, so no click clears it: the program is moved aside until
    # the installer has ended, and the run it asks for finds nothing to start.
    [[ $page != finish ]] || mv "$all/orvane.exe" "$WORK/orvane.exe"
    send_keys Return
  done
  wait_exit
  expect_eq 0 "$EXIT_CODE" "the installer's exit code"
  ! find_window || fail "a window named orvane after the installer ended"
  mv "$WORK/orvane.exe" "$all/orvane.exe"
  uninstall HKLM "$all"
  gone HKLM
  same_as_before
fi
echo "install, --version, the running check, uninstall, one user, the upgrade checked"
