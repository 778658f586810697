#!/usr/bin/env bash
# The program against a service that misbehaves (hostile_service.py): for each
# scenario its peak memory (VmHWM) grows at most 64 MB over what it holds
# once its window is up (under sdl12-compat that start alone is about 190 MB
# with ASan, most of it Mesa's, against 35 MB over classic SDL), it keeps
# running and
# shows the good picture after the hostile one, and q ends it within 1.5 s,
# also in the middle of the hostile part.
# Usage: hostile.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR SCENARIO
#   SERVICE: hostile_service.py; SCENARIO: bomb, title, header, drip, reset, console,
#   empty, outage or status (an outage loses nothing: every picture of the page is shown
#   afterwards)
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4 scenario=$5

# The good picture: /images/cache/mochi/20240105/k3f9a2.gif, 480 x 320, background #2a9d8f.
hostile=/images/cache/hostile/x.gif
teal="42 157 143"
max_kb=$((64 * 1024))
# ASan holds what is freed in its quarantine (256 MB by default), so that the
# peak would count every allocation of the run, not what it holds at once
# (the 5 MB title: 73 MB with gcc 14's ASan, 3 MB without the quarantine or
# without ASan). 16 MB of it still catch a use of memory freed just before.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"
max_quit_ms=1500

# On a port the system picks, which orvane_start passes to the program.
hostile_start() {
  "$service" 0 "$scenario" "$samples" "$WORK/outage" >"$WORK/service.port" 2>"$WORK/service.log" &
  SERVICE_PID=$!
  wait_for 10 test -s "$WORK/service.port" || fail "the hostile service did not start: $(cat "$WORK/service.log")"
  SERVICE_PORT=$(head -n1 "$WORK/service.port")
}

# The good picture lies at (160, 140) to (640, 460); its left margin is background.
# Screenshots of a window that has gone can hang: a program that ended fails at once.
shot() {
  running || { wait "$ORVANE_PID" || EXIT_CODE=$?; fail "the program ended (exit code ${EXIT_CODE:-0})"; }
  screenshot "$WORK/shot.png"
}
good_shown() {
  shot
  (($(distance "$(mean_rgb "$WORK/shot.png" 165 200 25 40)" "$teal") <= 40))
}
red_status() {
  shot
  (($(count_pixels "$WORK/shot.png" 600 555 200 45 'r > 200 && g < 60 && b < 60') > 50))
}
console_has() { grep -qxF -- "$1" "$WORK/out.log"; }

# The first samples (path, width, height, background): each is centred in the
# 800 x 600 window, and its left margin is background from top to bottom.
samples_list=(
  "/images/cache/mochi/20240105/k3f9a2.gif 480 320 42 157 143"
  "/images/cache/tanuki/20240107/p0x7.gif 260 160 231 111 81"
  "/images/cache/mochi/20240109/b81.gif 200 120 233 196 106"
  "/images/cache/sora/20240111/t4z.gif 300 180 138 182 214"
)
declare -A seen=()
# One screenshot; notes which of the first N samples it shows; true once all were seen.
all_shown() {  # N
  local i path w r g b
  shot
  for ((i = 0; i < $1; i++)); do
    [[ -n ${seen[$i]:-} ]] && continue
    read -r path w _ r g b <<<"${samples_list[$i]}"  # the height is not needed
    if (($(distance "$(mean_rgb "$WORK/shot.png" $(((800 - w) / 2 + 2)) 290 6 20)" "$r $g $b") <= 40)); then
      seen[$i]=1
      echo "$scenario: $path shown"
    fi
  done
  ((${#seen[@]} == $1))
}
unseen() {  # N
  local i
  for ((i = 0; i < $1; i++)); do [[ -n ${seen[$i]:-} ]] || echo "${samples_list[$i]%% *}"; done
}

check_memory() {
  local kb
  kb=$(($(awk '/^VmHWM:/ { print $2 }' "/proc/$ORVANE_PID/status") - start_kb))
  echo "$scenario: peak memory $((kb / 1024)) MB over the $((start_kb / 1024)) MB at the start"
  ((kb < max_kb)) || fail "peak memory $kb kB over the start's, more than $max_kb kB"
}

# q, timed (lib.sh), with the memory checked first.
quit_timed_checked() {  # WHEN
  running || fail "the program ended before q ($1)"
  check_memory
  quit_timed "$1" "$max_quit_ms"
}

run() {  # a fresh program against the running service
  orvane_start
  wait_window
  start_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$ORVANE_PID/status")
}

hostile_start
case $scenario in
  bomb)
    run
    send_keys Right Right Right Right Right  # the interval to 5 s
    wait_for 15 console_has "$hostile: picture of 65535 x 65535 pixels is too large to show" ||
      fail "no line for the bomb"
    wait_for 15 good_shown || fail "the good picture did not show after the bomb"
    quit_timed_checked "with the good picture shown"
    ;;
  title)
    run
    wait_for 15 good_shown || fail "the picture with the long title did not show"
    # Its first 1024 bytes, white at the top left, fading in with the picture.
    title_shown() {
      shot
      (($(count_pixels "$WORK/shot.png" 15 15 400 45 'r > 200 && g > 200 && b > 200') > 100))
    }
    wait_for 5 title_shown || fail "no title drawn"
    quit_timed_checked "with the long title shown"
    ;;
  header)
    run
    wait_for 15 good_shown || fail "the good picture did not show after the endless header"
    quit_timed_checked "after the endless header"
    # Again, quitting while the fetcher backs off after the endless header.
    run
    wait_for 15 grep -qF "$hostile" "$WORK/out.log" || fail "no request for the endless header"
    wait_for 5 eval '(( $(grep -A1 -xF "$hostile" "$WORK/out.log" | wc -l) >= 2 ))' ||
      fail "no error line after the endless header"
    quit_timed_checked "backing off after the endless header"
    ;;
  drip)
    # Quitting in the middle of the drip, with the status showing the request.
    run
    wait_for 15 console_has "$hostile" || fail "no request for the drip"
    wait_for 3 red_status || fail "no status while the drip runs"
    quit_timed_checked "in the middle of the drip"
    # Again, to the end of the drip: the good picture follows.
    run
    wait_for 20 good_shown || fail "the good picture did not show after the drip"
    quit_timed_checked "after the drip"
    ;;
  reset)
    # The service resets every connection while $WORK/outage exists. The
    # fetcher backs off (1 s, 2 s, ...) with ERROR in the status instead of
    # asking again ten times a second.
    touch "$WORK/outage"
    run
    wait_for 10 red_status || fail "no ERROR status while the service resets"
    sleep 2.5
    asked=$(grep -c '^/seriflist/' "$WORK/out.log")
    ((asked <= 3)) || fail "$asked list requests in about 3 s of resets"
    quit_timed_checked "backing off from the resets"
    # Again, and the service recovers: the next request brings the picture.
    run
    wait_for 10 red_status || fail "no ERROR status while the service resets"
    rm "$WORK/outage"
    wait_for 15 good_shown || fail "the good picture did not show after the service recovered"
    quit_timed_checked "after the recovery"
    ;;
  console)
    # Server bytes reach standard output only made safe: the error line of the
    # hostile head, and the title in the line of a failed save (no save/ here).
    rm -rf "$WORK/save"
    run
    wait_for 15 good_shown || fail "the good picture did not show after the hostile head"
    send_keys s
    wait_for 5 env LC_ALL=C grep -q '^save/.*\.gif: No such file or directory$' "$WORK/out.log" ||
      fail "no line for the failed save"
    grep -q '^Error: conversion ' "$WORK/out.log" || fail "no line for the hostile head"
    python3 - "$WORK/out.log" <<'PY' || fail "raw terminal controls on standard output"
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-8")  # fails on bytes that are no UTF-8
bad = re.findall("[\x00-\x09\x0b-\x1f\x7f-\x9f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]", text)
sys.exit(1 if bad else 0)
PY
    quit_timed_checked "after the hostile console bytes"
    ;;
  empty)
    # Three empty replies to list page 1, 1 s, 2 s and 4 s apart: no response
    # at all, so the page is asked for again, not skipped.
    run
    send_keys Right Right Right Right Right  # the interval to 5 s
    wait_for 40 all_shown 2 || fail "not shown after the empty replies: $(unseen 2)"
    grep -qF 'skipped' "$WORK/out.log" && fail "a list page was skipped"
    expect_eq 3 "$(grep -cxF 'Empty reply from server' "$WORK/out.log")" "lines for the empty replies"
    quit_timed_checked "after the empty replies"
    ;;
  outage)
    # Every picture request is reset for 8 s once the second picture has come:
    # the third and fourth are asked for again until the service is back.
    run
    send_keys Right Right Right Right Right  # the interval to 5 s
    wait_for 60 all_shown 4 || fail "not shown after the outage: $(unseen 4)"
    grep -q ': given up after ' "$WORK/out.log" && fail "a picture was given up"
    grep -q 'Connection reset by peer' "$WORK/out.log" || fail "no reset reached the program"
    quit_timed_checked "after the outage"
    ;;
  status)
    # What the status line says: the redirect to itself followed, the 502
    # page and the 503 waited out (the picture shown stays), the odd field
    # lines read, and list page 2, moved to https, one line.
    run
    send_keys Right Right Right Right Right  # the interval to 5 s
    wait_for 60 all_shown 4 || fail "not shown through the status codes: $(unseen 4)"
    console_has "/seriflist/?page=1&moved=1" || fail "the redirect was not followed"
    console_has "502 Bad Gateway, retry in 1 s" || fail "no line for the 502 page"
    console_has "503 Service Unavailable, retry in 2 s" || fail "no line for the 503"
    wait_for 15 console_has \
      "/seriflist/?page=2: moved to https://127.0.0.1/seriflist/?page=2; orvane speaks plain HTTP" ||
      fail "no line for the move to https"
    grep -qE 'not decoded|malformed|given up' "$WORK/out.log" && fail "a picture was lost: $(cat "$WORK/out.log")"
    quit_timed_checked "after the status codes"
    ;;
  *) fail "unknown scenario $scenario" ;;
esac
