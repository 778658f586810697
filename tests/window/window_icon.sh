#!/usr/bin/env bash
# The window carries the 64 x 64 icon: _NET_WM_ICON (width, height, then the
# pixels) and, with classic SDL, the icon of the window manager's hints, set
# before the window opened.
# Usage: window_icon.sh ORVANE WM_DELETE
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

orvane_start
wait_window
# All values on one line (xprop would draw the icon otherwise).
icon=$(xprop -id "$WID" -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON)
expect_eq "_NET_WM_ICON(CARDINAL) = 64, 64, " "${icon:0:33}" "icon property"
# Width, height and one value per pixel.
expect_eq $((2 + 64 * 64)) "$(tr ',' '\n' <<<"${icon#*= }" | wc -l)" "values in the icon property"
# Classic SDL also puts it into the hints; SDL2 (sdl12-compat, which draws
# into the named window itself) sets _NET_WM_ICON alone.
if ((DRAW != WID)); then
  xprop -id "$WID" WM_HINTS | grep -q 'bitmap id # to use for icon' || fail "no icon in WM_HINTS"
fi
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"
