# shellcheck shell=bash
# Shell library of the window tests: an Xvfb of the test's own, the program
# started in it, keys through xdotool, the close button through wm_delete,
# screenshots through imagemagick. Source it, then call win_init (or work_init
# for a test without a display).
#
#   work_init ORVANE            work directory ($WORK, the program's working
#                               directory), cleanup on exit, a free port for the
#                               service ($SERVICE_PORT; nothing listens on it yet)
#   win_init ORVANE WM_DELETE   work_init, and Xvfb on a free display
#   service_start SERVICE SAMPLES [ARG...]   the sample service on 127.0.0.1 and a
#                               port the system picks ($SERVICE_PORT, $SERVICE_PID),
#                               with ARGs (--pages N) first; stopped by the cleanup
#   orvane_start [VAR=value...] [-- ARG...]   start the program ($ORVANE_PID) with
#                               --service 127.0.0.1:$SERVICE_PORT and ARGs, so that it
#                               never reaches a real service; output in
#                               $WORK/out.log and $WORK/err.log; $ORVANE_PRELOAD, if
#                               set, is its LD_PRELOAD
#   wait_window                 wait for the window named "orvane" ($WID) and the window
#                               SDL draws into ($DRAW: classic SDL's child of it, or
#                               under SDL2 the named window itself)
#   send_keys KEY...            focus the window and type xdotool key names (q, Escape, shift+q)
#   close_window                press the close button (WM_DELETE_WINDOW)
#   wait_exit                   wait up to 15 s for the program to end; its exit code in $EXIT_CODE
#   window_size                 prints the window's WIDTHxHEIGHT
#   shown_in                    prints WIDTHxHEIGHT of the window the picture shows in:
#                               the orvane window, or SDL's full-screen window
#   screenshot FILE             the window as a PNG
#   mean_rgb FILE X Y W H       prints the area's mean colour as "r g b" (0-255)
#   distance "r g b" "r g b"    prints the larger channel difference of two colours
#   count_pixels FILE X Y W H RGB-TEST   pixels of the area for which the awk
#                               test on r, g, b (0-255) holds, e.g. 'r>200 && g<60 && b<60'
#   wait_for SECONDS CMD...     retry CMD every 0.1 s until it succeeds
#   expect_eq WANT GOT WHAT / fail MESSAGE
# Window tests run the program as a user would; waiting for it is polling.
set -euo pipefail

work_init() {
  ORVANE=$1
  WORK=$(mktemp -d /tmp/orvane-window-XXXXXX)
  ORVANE_PID=""
  XVFB_PID=""
  SERVICE_PID=""
  trap win_cleanup EXIT
  SERVICE_PORT=$("$(dirname "${BASH_SOURCE[0]}")/../../scripts/free-port")
}

win_init() {
  work_init "$1"
  WM_DELETE=$2
  xvfb_start
}

win_cleanup() {
  local rc=$?
  [[ -n "$ORVANE_PID" ]] && kill "$ORVANE_PID" 2>/dev/null || true
  [[ -n "$SERVICE_PID" ]] && kill "$SERVICE_PID" 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
  exit "$rc"
}

fail() {
  echo "FAIL: $*" >&2
  for f in "$WORK"/out.log "$WORK"/err.log; do
    [[ -s "$f" ]] && { echo "--- $(basename "$f")" >&2; cat "$f" >&2; }
  done
  exit 1
}

expect_eq() {  # WANT GOT WHAT
  [[ "$1" == "$2" ]] || fail "$3: wanted '$1', got '$2'"
}

wait_for() {  # SECONDS CMD...
  local tries=$(($1 * 10))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    ((tries > 0)) || return 1
    sleep 0.1
  done
}

xvfb_start() {
  # -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
  # -noreset: without it SDL_Init fails now and then.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  wait_for 10 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  DISPLAY=":$(head -n1 "$WORK/display")"
  export DISPLAY
}

service_start() {  # SERVICE SAMPLES [ARG...]
  local service=$1 samples=$2
  rm -f "$WORK/service.port"  # a service started before left its port there
  shift 2
  "$service" "$@" 0 127.0.0.1 "$samples" >"$WORK/service.port" 2>"$WORK/service.log" &
  SERVICE_PID=$!
  wait_for 10 test -s "$WORK/service.port" || fail "the sample service did not start: $(cat "$WORK/service.log")"
  SERVICE_PORT=$(head -n1 "$WORK/service.port")
}

orvane_start() {  # [VAR=value...] [-- ARG...]
  # ORVANE_PRELOAD: libraries preloaded into the program alone (the runs over
  # sdl12-compat keep Mesa's driver loaded so that LeakSanitizer names it).
  local vars=(${ORVANE_PRELOAD:+"LD_PRELOAD=$ORVANE_PRELOAD"})
  while (($#)) && [[ $1 != -- ]]; do vars+=("$1"); shift; done
  (($#)) && shift
  (cd "$WORK" && exec env "${vars[@]}" "$ORVANE" --service "127.0.0.1:$SERVICE_PORT" "$@" \
    >"$WORK/out.log" 2>"$WORK/err.log") &
  ORVANE_PID=$!
}

running() { kill -0 "$ORVANE_PID" 2>/dev/null; }

find_window() {
  WID=$(xdotool search --name '^orvane$' 2>/dev/null | head -n1) && [[ -n "$WID" ]]
}

wait_window() {
  WID=""
  wait_for 15 find_window || fail "no window named orvane"
  # The window is mapped and the program is in its loop once it shows its font line.
  wait_for 15 grep -q ': loading font$' "$WORK/out.log" || fail "no font line"
  # Classic SDL draws into a child of the named window; started in full
  # screen, into the child of its screen-sized window. SDL2 (sdl12-compat)
  # draws into the named window itself.
  DRAW=$(xwininfo -children -id "$WID" | awk '/child/ { getline; print $1; exit }')
  if [[ -z $DRAW ]]; then
    DRAW=$(xwininfo -root -tree | awk '/ 1024x768\+0\+0 / { getline; if (/1 child/) { getline; print $1; exit } }')
  fi
  [[ -n $DRAW ]] || DRAW=$WID
}

send_keys() {
  # Without a window manager keys go to the focused window, or the one under the pointer.
  xdotool mousemove --window "$WID" 400 300
  xdotool windowfocus --sync "$WID"
  xdotool key --delay 100 "$@"
}

close_window() { "$WM_DELETE" "$WID"; }

wait_exit() {  # not in $(...): the program is a child of this shell
  wait_for 15 eval '! running' || fail "the program did not end"
  EXIT_CODE=0
  wait "$ORVANE_PID" || EXIT_CODE=$?
  ORVANE_PID=""
}

now_ms() { date +%s%3N; }

# q, timed from the key press to the end of the process, which must exit 0
# within MAX_MS.
quit_timed() {  # WHEN MAX_MS
  running || fail "the program ended before q ($1)"
  xdotool mousemove --window "$WID" 400 300
  xdotool windowfocus --sync "$WID"
  local t0 ms
  t0=$(now_ms)
  xdotool key q
  wait_for 5 eval '! running' || fail "the program did not end after q ($1)"
  ms=$(($(now_ms) - t0))
  wait_exit
  echo "q ended the program in $ms ms ($1)"
  expect_eq 0 "$EXIT_CODE" "exit code after q ($1)"
  ((ms <= $2)) || fail "q took $ms ms ($1)"
}

window_size() {
  xdotool getwindowgeometry "$WID" | sed -n 's/^ *Geometry: *//p'
}

# Classic SDL draws into a child of the named window ($DRAW, noted by
# wait_window); in full screen it moves that child into a screen-sized window
# of its own. SDL2 draws into the named window and makes it screen-sized.
shown_in() {
  local shown=$DRAW
  ((DRAW == WID)) ||
    shown=$(xwininfo -children -id "$DRAW" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  xwininfo -id "$shown" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

screenshot() { import -window "$WID" "$1"; }

mean_rgb() {  # FILE X Y W H: the area's mean colour as "r g b" (0-255)
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -scale '1x1!' -depth 8 txt:- |
    awk -v FS='[(),]+' 'NR == 2 { printf "%d %d %d\n", $3, $4, $5 }'
}
distance() {  # "r g b" "r g b": the larger channel difference
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); m = 0
    for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > m) m = d }; print m }'
}

count_pixels() {  # FILE X Y W H RGB-TEST
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 txt:- |
    awk -v FS='[(),]+' 'NR > 1 { r = $3; g = $4; b = $5; if ('"$6"') n++ } END { print n + 0 }'
}
