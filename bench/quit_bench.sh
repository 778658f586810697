#!/usr/bin/env bash
# The time from a q key press to the end of the program, with the slideshow
# running against the sample service under an Xvfb of its own: one frame plus
# the teardown (fetcher, clipboard, fonts, SDL). Prints each run and then
# "quit: median <ms> ms" over RUNS runs.
# Usage: bench/quit_bench.sh ORVANE SAMPLE_SERVICE [RUNS]
source "$(dirname "$0")/../tests/window/lib.sh"
work_init "$1"
service=$2
runs=${3:-15}
xvfb_start
service_start "$service" "$(dirname "$0")/../samples"

now_us() { date +%s%6N; }
times=()
for ((i = 0; i < runs; ++i)); do
  orvane_start
  wait_window
  # The first picture is on, and the fetcher is in its pause between passes.
  wait_for 10 grep -q '^/images/cache/' "$WORK/out.log" || fail "no picture was fetched"
  sleep 0.5
  xdotool mousemove --window "$WID" 400 300
  xdotool windowfocus --sync "$WID"
  t0=$(now_us)
  xdotool key q
  while running; do sleep 0.002; done
  times+=($((($(now_us) - t0) / 1000)))
  wait_exit
done
echo "quit: ${times[*]} ms"
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print "quit: median " t[int((NR + 1) / 2)] " ms" }'
