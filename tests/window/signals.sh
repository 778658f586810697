#!/usr/bin/env bash
# The signals a desktop sends and a save on slow storage, against the sample
# service: with standard output read by `head -n 2`, the slideshow goes on
# after head has gone and q ends it with exit code 0 (not by SIGPIPE); SIGHUP
# ends it with exit code 0; s on storage whose flush takes 3 s (strace delays
# every fsync), then q: the window goes at once, the process ends once the
# save is done, with the picture saved whole and no temporary file left.
# Usage: signals.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4
service_start "$service" "$samples"

# The reader of standard output goes after two lines. The program's exit
# code is read off the pipeline, which errexit must not end first.
(
  cd "$WORK"
  set +e
  env ${ORVANE_PRELOAD:+"LD_PRELOAD=$ORVANE_PRELOAD"} "$ORVANE" --service "127.0.0.1:$SERVICE_PORT" \
    2>"$WORK/err.log" | head -n 2 >"$WORK/out.log"
  echo "${PIPESTATUS[0]}" >"$WORK/pipeline.rc"
) &
pipeline=$!
ORVANE_PID=""
wait_for 15 find_window || fail "no window named orvane"
wait_for 15 eval '[[ $(wc -l <"$WORK/out.log") -ge 2 ]]' || fail "no two lines"
ORVANE_PID=$(pgrep -n -x -f "$ORVANE --service 127.0.0.1:$SERVICE_PORT") || fail "no program"
# More lines come as pictures are asked for: each is lost, the program goes on.
sleep 3
running || fail "the program ended once its reader had gone: $(cat "$WORK/err.log")"
send_keys q
wait_for 5 eval '! running' || fail "the program did not end after q"
ORVANE_PID=""
wait "$pipeline" || true
expect_eq 0 "$(cat "$WORK/pipeline.rc")" "exit code after q with its reader gone ($(cat "$WORK/err.log"))"

# SIGHUP: the terminal that started it closed.
orvane_start
wait_window
kill -HUP "$ORVANE_PID"
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code after SIGHUP"

# Slow storage: every flush to the disk held 3 s.
mkdir -p "$WORK/save"
# LeakSanitizer cannot work under ptrace: off for this run in a sanitized build.
(cd "$WORK" && exec env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=3000000 \
  "$ORVANE" --service "127.0.0.1:$SERVICE_PORT" >"$WORK/out.log" 2>"$WORK/err.log") &
ORVANE_PID=$!
wait_window
wait_for 20 grep -q '^/images/cache/' "$WORK/out.log" || fail "no picture requested"
first=$(grep -m1 '^/images/cache/' "$WORK/out.log")
title=$(awk -F'\t' -v p="$first" '$1 == p { print $2 }' "$samples/titles.tsv")
# The first picture shows once it has come: s until a save has begun.
begun() { send_keys s; [[ -n $(ls -A "$WORK/save") ]]; }
wait_for 5 begun || fail "s began no save"
xdotool windowfocus --sync "$WID"
t0=$(now_ms)
xdotool key q
wait_for 5 eval '! find_window' || fail "the window stayed after q"
gone=$(($(now_ms) - t0))
wait_exit 10
ended=$(($(now_ms) - t0))
echo "q during a save held 3 s: window gone in $gone ms, program ended in $ended ms"
expect_eq 0 "$EXIT_CODE" "exit code after q during a save"
cmp -s "$WORK/save/$title.gif" "$samples$first" || fail "the save is not whole: $(ls -A "$WORK/save")"
expect_eq "$title.gif" "$(ls -A "$WORK/save")" "files in save/"
((gone <= 1500)) || fail "the window took $gone ms to go after q"
