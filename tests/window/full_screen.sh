#!/usr/bin/env bash
# f switches to full screen; f again gives the 800 x 600 window back, and the program goes on.
# -f starts in full screen, and f then gives the window.
# Usage: full_screen.sh ORVANE WM_DELETE
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

shown_in_size() { [[ "$(shown_in)" == "$1" ]]; }

orvane_start
wait_window
expect_eq 800x600 "$(shown_in)" "window at start"
send_keys f
wait_for 5 shown_in_size 1024x768 || fail "full screen: shown in $(shown_in)"
send_keys f
wait_for 5 shown_in_size 800x600 || fail "back from full screen: shown in $(shown_in)"
expect_eq 800x600 "$(window_size)" "window after two toggles"
running || fail "the program ended"
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"

orvane_start -- --fullscreen
wait_window
expect_eq 1024x768 "$(shown_in)" "shown in at start with --fullscreen"
send_keys f
wait_for 5 shown_in_size 800x600 || fail "window after --fullscreen and f: shown in $(shown_in)"
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code after --fullscreen"
