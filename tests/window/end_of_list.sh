#!/usr/bin/env bash
# A service whose list has ended (--pages 0): the first list page yields no
# pictures, none is asked for, and the red "ERROR" status stays.
# Usage: end_of_list.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4

red_status() {
  screenshot "$WORK/shot.png"
  (($(count_pixels "$WORK/shot.png" 600 555 200 45 'r > 200 && g < 60 && b < 60') > 50))
}

service_start "$service" "$samples" --pages 0
orvane_start
wait_window
wait_for 20 grep -qxF '/seriflist/?page=1' "$WORK/out.log" || fail "no list page requested"
wait_for 5 red_status || fail "no red status at the end of the list"
grep -q '^/images/' "$WORK/out.log" && fail "a picture was requested from an empty list"
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"
