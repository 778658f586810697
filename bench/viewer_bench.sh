#!/usr/bin/env bash
# The viewer as a user meets it (bench/viewer_bench.cc): exec to the first
# picture on screen, q, Escape and the close button at random points of the
# frame cycle to the program's end, and the idle cost, under an Xvfb of its
# own and under SDL's dummy driver, against the sample service; then q under
# Xvfb with the fetcher waiting on a server gone silent (hostile_service.py,
# scenario stall).
# Usage: bench/viewer_bench.sh BUILD_DIR [RUNS]
source "$(dirname "$0")/../tests/window/lib.sh"
build=$1
runs=${2:-50}
work_init "$build/src/orvane"
xvfb_start
service_start "$build/tools/orvane_sample_service" "$(dirname "$0")/../samples"
for driver in x11 dummy; do
  "$build/bench/orvane_viewer_bench" "$ORVANE" "$build/bench/liborvane_viewer_probe.so" \
    "$SERVICE_PORT" "$driver" "$runs"
done
kill "$SERVICE_PID"
wait "$SERVICE_PID" 2>/dev/null || true
"$(dirname "$0")/../tests/window/hostile_service.py" 0 stall "$(dirname "$0")/../samples" /nonexistent \
  >"$WORK/stall.port" 2>"$WORK/stall.log" &
SERVICE_PID=$!
wait_for 10 test -s "$WORK/stall.port" || fail "the stalling service did not start"
"$build/bench/orvane_viewer_bench" "$ORVANE" "$build/bench/liborvane_viewer_probe.so" \
  "$(head -n1 "$WORK/stall.port")" x11 10 stalled
grep -q '^/images/cache/hostile/' "$WORK/stall.log" || fail "the program never asked the silent server"
