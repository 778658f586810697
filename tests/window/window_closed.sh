#!/usr/bin/env bash
# A window destroyed from outside (xdotool windowclose, as a window manager's
# kill does) ends the program like its close button: the normal shutdown,
# exit code 0, no X error on standard error. Once in a window that has just
# shown its first picture and holds the clipboard, once in full screen.
# Usage: window_closed.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4
service_start "$service" "$samples"

for how in window full; do
  args=()
  [[ $how == full ]] && args=(-f)
  orvane_start -- "${args[@]}"
  wait_window
  wait_for 20 grep -q '^/images/cache/' "$WORK/out.log" || fail "$how: no picture requested"
  [[ $how == window ]] && send_keys c
  xdotool windowclose "$WID"
  wait_exit
  expect_eq 0 "$EXIT_CODE" "$how: exit code"
  if grep -qE 'X Error|XIO' "$WORK/err.log"; then fail "$how: an X error on standard error"; fi
done
