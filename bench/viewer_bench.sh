#!/usr/bin/env bash
# The viewer as a user meets it (bench/viewer_bench.cc): exec to the first
# picture on screen, q, Escape and the close button at random points of the
# frame cycle to the program's end, and the idle cost, under an Xvfb of its
# own and under SDL's dummy driver, against the sample service.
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
