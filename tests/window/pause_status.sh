#!/usr/bin/env bash
# p shows the red status text ("PAUSE") at (600, 555) of the window.
# Usage: pause_status.sh ORVANE WM_DELETE
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

red_status() {
  screenshot "$WORK/shot.png"
  (($(count_pixels "$WORK/shot.png" 600 555 200 45 'r > 200 && g < 60 && b < 60') > 50))
}

orvane_start
wait_window
send_keys p
wait_for 5 red_status || fail "no red status after p"
# Red only where the status stands.
(($(count_pixels "$WORK/shot.png" 0 0 800 550 'r > 200 && g < 60 && b < 60') == 0)) || fail "red outside the status"
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"
