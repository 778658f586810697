#!/usr/bin/env bash
# With the service down, "ERROR" comes with its reason: the failure's console
# line, in red in the lower left above the status. Once the service answers,
# both go.
# Usage: error_reason.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4

# The reason's line: left of the status, above it.
reason_red() {  # MIN: at least MIN red pixels there
  screenshot "$WORK/shot.png"
  (($(count_pixels "$WORK/shot.png" 15 520 570 35 'r > 200 && g < 60 && b < 60') >= $1))
}

orvane_start  # nothing listens on $SERVICE_PORT yet
wait_window
refused="Unable to connect socket to 127.0.0.1:$SERVICE_PORT: Connection refused (111)"
wait_for 20 grep -qxF "$refused" "$WORK/out.log" || fail "no failure on the console"
wait_for 5 reason_red 200 || fail "no reason under ERROR"
# The service comes up on that port: the next try succeeds and both texts fade.
"$service" "$SERVICE_PORT" 127.0.0.1 "$samples" >"$WORK/service.port" 2>"$WORK/service.log" &
SERVICE_PID=$!
wait_for 40 grep -q '^/images/cache/' "$WORK/out.log" || fail "no picture after the service came up"
# The picture fades in above: look where no picture reaches, left of it.
no_left_reason() {
  screenshot "$WORK/shot.png"
  (($(count_pixels "$WORK/shot.png" 15 520 30 35 'r > 40') == 0))
}
wait_for 10 no_left_reason || fail "the reason stayed after ERROR went"
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"
