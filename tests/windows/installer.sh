#!/usr/bin/env bash
# The NSIS installer under wine, in the prefix scripts/test-windows set up
# (WINEPREFIX): a silent install (/S) puts orvane into Program Files with its
# DLL, licences and uninstaller, a Start-menu entry that saves into Pictures\orvane
# and an entry in Apps & features; the installed orvane.exe answers --version;
# a silent uninstall takes all of it away again, file for file and the
# registry entries.
# Usage: installer.sh SETUP_EXE VERSION WINE64
source "$(dirname "$0")/../window/lib.sh"
work_init ""
setup=$1 version=$2 wine=$3
[[ -n ${WINEPREFIX:-} ]] || fail "WINEPREFIX must be set"
c=$WINEPREFIX/drive_c
dir="$c/Program Files/orvane"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\orvane'
[[ ! -e $dir ]] || fail "orvane is installed in the prefix already"

# The prefix's files, but for the temporary folders (the uninstaller runs
# from a copy there, as NSIS uninstallers do) and wine's own windows folder.
files() {
  (cd "$c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -path './users/*/AppData/Local/Temp' -prune -o -print | sort)
}
files >"$WORK/before.txt"

"$wine" "$setup" /S >"$WORK/setup.log" 2>&1 || fail "the installer failed: $(cat "$WORK/setup.log")"
for f in orvane.exe SDL.dll LICENSE.txt README.txt uninstall.exe licenses/SDL-LGPL-2.1.txt \
         licenses/SDL_image-zlib.txt licenses/SDL_ttf-zlib.txt licenses/FreeType-FTL.txt \
         licenses/RE2-BSD-3-Clause.txt licenses/PATCHES.txt; do
  [[ -f $dir/$f ]] || fail "not installed: Program Files/orvane/$f"
done
lnk=$(find "$c/users" -path '*/Start Menu/Programs/orvane.lnk' | head -n1)
[[ -n $lnk ]] || fail "no Start-menu entry"
# The shortcut's arguments, as UTF-16 text inside the .lnk.
strings -el "$lnk" | grep -q -- '--save-dir "C:\\users\\.*\\Pictures\\orvane"' ||
  fail "the Start-menu entry lacks --save-dir Pictures\\orvane: $(strings -el "$lnk" | tr '\n' ' ')"

query() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v { $1 = $2 = ""; sub(/^ +/, ""); print }'; }
expect_eq orvane "$(query DisplayName)" "DisplayName"
expect_eq "$version" "$(query DisplayVersion)" "DisplayVersion"
expect_eq "the orvane authors" "$(query Publisher)" "Publisher"
expect_eq '"C:\Program Files\orvane\uninstall.exe" /S' "$(query QuietUninstallString)" "QuietUninstallString"
for v in DisplayIcon UninstallString EstimatedSize NoModify NoRepair; do
  [[ -n $(query "$v") ]] || fail "no $v in the uninstall entry"
done

said=$("$wine" 'C:\Program Files\orvane\orvane.exe' --version 2>&1 | tr -d '\r')
expect_eq "orvane $version" "$said" "the installed orvane.exe --version"

"$wine" 'C:\Program Files\orvane\uninstall.exe' /S >"$WORK/uninstall.log" 2>&1 ||
  fail "the uninstaller failed: $(cat "$WORK/uninstall.log")"
# It goes on from its copy in the temporary folder after the first one ends.
wait_for 30 test ! -e "$dir" || fail "Program Files/orvane is still there: $(ls -A "$dir")"
wait_for 10 eval '[[ -z $(query DisplayName) ]]' || fail "the uninstall entry is still there"
files >"$WORK/after.txt"
diff "$WORK/before.txt" "$WORK/after.txt" >"$WORK/left.txt" ||
  fail "the uninstall left the prefix different: $(cat "$WORK/left.txt")"
echo "install, --version and uninstall checked"
