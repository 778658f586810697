#!/usr/bin/env bash
# q, Escape, Shift+q and the close button each end the program with exit code 0.
# Usage: quit_keys.sh ORVANE WM_DELETE
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

for how in q Escape shift+q close; do
  orvane_start
  wait_window
  if [[ $how == close ]]; then close_window; else send_keys "$how"; fi
  wait_exit
  expect_eq 0 "$EXIT_CODE" "exit code after $how"
done
