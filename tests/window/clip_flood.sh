#!/usr/bin/env bash
# Other programs flooding the clipboard with requests, against the sample
# service: after c, 2000 requests sent at once are every one answered with
# the address (SDL 1.2's event queue holds 128; the requests must not go
# through it), and q ends the program within 1.5 s while a flood of 20000 is
# under way.
# Usage: clip_flood.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR CLIP_FLOOD
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4 flood=$5
max_quit_ms=1500
now_ms() { date +%s%3N; }

service_start "$service" "$samples"
orvane_start
wait_window
wait_for 20 grep -q '^/images/cache/' "$WORK/out.log" || fail "no picture requested"
first=$(grep -m1 '^/images/cache/' "$WORK/out.log")
url="http://127.0.0.1:$SERVICE_PORT/${first:14:${#first}-18}/"
# The picture shows once its download has ended: c until it has copied.
copied() { send_keys c; grep -qxF "copying $url" "$WORK/out.log"; }
wait_for 5 copied || fail "no line 'copying $url'"

"$flood" 2000 20 >"$WORK/flood.txt" 2>&1 || true
expect_eq "2000 0" "$(sed -n 2p "$WORK/flood.txt")" "requests answered and refused of 2000"
expect_eq "$url" "$(sed -n 3p "$WORK/flood.txt")" "the text of the answers"

# q while 20000 requests are arriving.
"$flood" 20000 30 >"$WORK/flood2.txt" 2>&1 &
flood_pid=$!
wait_for 10 grep -qx sent "$WORK/flood2.txt" || fail "the second flood did not start"
running || fail "the program ended under the flood"
xdotool mousemove --window "$WID" 400 300
xdotool windowfocus --sync "$WID"
t0=$(now_ms)
xdotool key q
wait_for 5 eval '! running' || fail "the program did not end after q under the flood"
ms=$(($(now_ms) - t0))
echo "quit under a flood of 20000 requests in $ms ms"
kill "$flood_pid" 2>/dev/null || true
wait "$flood_pid" 2>/dev/null || true
((ms < max_quit_ms)) || fail "quitting under the flood took $ms ms"
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code after q under the flood"
