#!/usr/bin/env bash
# With no fonts at all (fontconfig names no folder) the program prints "font not found"
# and ends with exit code 1. With DejaVu alone, a font without Japanese, it
# says so in one line after the font's and runs.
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

# DejaVu alone: one line names the packages that bring Japanese; the program runs.
cat >"$WORK/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>$WORK/cache</cachedir></fontconfig>
CONF
orvane_start FONTCONFIG_FILE="$WORK/fonts.conf"
wait_window
font=$(sed -n 's/: loading font$//p' "$WORK/out.log")
[[ $font == /usr/share/fonts/truetype/dejavu/* ]] || fail "not a DejaVu font: '$font'"
want="$font: this font has no Japanese characters, titles may show as boxes (install fonts-ipafont-gothic or fonts-noto-cjk)"
expect_eq "$want" "$(grep -A1 ': loading font$' "$WORK/out.log" | tail -n1)" "the line after the font's"
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code with DejaVu alone"
