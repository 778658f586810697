#!/usr/bin/env bash
# With no fonts at all (fontconfig names no folder) the program prints "font not found"
# and ends with exit code 1.
# Usage: no_fonts.sh ORVANE WM_DELETE
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

cat >"$WORK/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$WORK/cache</cachedir></fontconfig>
CONF
orvane_start FONTCONFIG_FILE="$WORK/fonts.conf"
wait_exit
expect_eq 1 "$EXIT_CODE" "exit code"
expect_eq "font not found" "$(cat "$WORK/out.log")" "console"
