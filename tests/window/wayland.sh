#!/usr/bin/env bash
# The program on Wayland: weston (its X11 back end inside the test's own Xvfb,
# which gives it a seat; its output a little smaller than the X screen) is
# the compositor, and the program gets WAYLAND_DISPLAY and no DISPLAY. It
# shows the first picture and quits on q with exit code 0 (show), or c puts
# the picture page's address on the compositor's clipboard, read back by
# wl-paste (copy). Keys reach the window once a click has given it the
# keyboard. Skipped (77) when the SDL 1.2 loaded cannot draw on Wayland
# (classic SDL 1.2.15: only sdl12-compat can).
# Usage: wayland.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR show|copy
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4 what=$5

export XDG_RUNTIME_DIR=$WORK/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=orvane-test
weston --backend=x11-backend.so --socket="$WAYLAND_DISPLAY" --width=1000 --height=740 \
  --use-pixman --no-config >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
weston_stop() { kill "$WESTON_PID" 2>/dev/null || true; }
trap 'rc=$?; set +e; weston_stop; (exit $rc); win_cleanup' EXIT
wait_for 15 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(cat "$WORK/weston.log")"
wait_for 15 eval 'WESTON_WID=$(xdotool search --class weston 2>/dev/null | head -n1); [[ -n $WESTON_WID ]]' ||
  fail "no weston window on the X display"

service_start "$service" "$samples"
# The program alone sees no X display.
orvane_start DISPLAY= WAYLAND_DISPLAY="$WAYLAND_DISPLAY"
started() { grep -qE ': loading font$|^cannot open a window' "$WORK/out.log"; }
wait_for 15 started || fail "the program did not start"
if grep -q 'cannot draw on Wayland' "$WORK/out.log"; then
  echo "skipped: $(cat "$WORK/out.log")"
  exit 77
fi
grep -q '^cannot open a window' "$WORK/out.log" && fail "no window on Wayland"

# weston's output, as it shows on the X display.
teal_pixels() {
  import -window "$WESTON_WID" "$WORK/weston.png"
  convert "$WORK/weston.png" -fill white -fuzz 5% -opaque "rgb(42,157,143)" -fill black +opaque white \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The first picture (480 x 320, background #2a9d8f) fades in.
first_shown() { (($(teal_pixels) > 100000)); }
wait_for 20 grep -q '^/images/cache/' "$WORK/out.log" || fail "no picture requested"
wait_for 15 first_shown || fail "the first picture did not show ($(teal_pixels) teal pixels)"
first=$(grep -m1 '^/images/cache/' "$WORK/out.log")

# A click on the program's surface gives it the keyboard (wl-paste's own
# surface takes it away again). weston's X11 back end follows the pointer
# only once it has entered weston's window: the pointer goes out to the
# screen's corner beside that window, then to the middle of weston's output,
# which the 800 x 600 surface covers wherever weston puts it. (Without the
# entry weston keeps the pointer at its origin, on the launcher at the top
# left, and the click opens a terminal.)
press() {  # KEY
  xdotool mousemove 1020 764 sleep 0.1 mousemove 500 380 sleep 0.1 click 1
  xdotool key --delay 100 "$1"
}
case $what in
  show) ;;
  copy)
    url="http://127.0.0.1:$SERVICE_PORT/${first:14:${#first}-18}/"
    copied() { [[ $(timeout 5 wl-paste -n 2>/dev/null) == "$url" ]]; }
    copy_it() { press c; copied; }
    wait_for 5 copy_it || fail "c: the compositor's clipboard holds '$(timeout 5 wl-paste -n 2>&1)', not $url"
    grep -qxF "copying $url" "$WORK/out.log" || fail "no console line for the copy"
    ;;
  *) fail "no such case: $what" ;;
esac
quit_it() { press q; ! running; }
wait_for 5 quit_it || fail "q did not end the program"
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code after q"
