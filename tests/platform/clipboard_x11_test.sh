#!/usr/bin/env bash
# Runs the X11 clipboard tests (the binary given as $1) under an Xvfb of their
# own, on a display number the server picks itself.
set -euo pipefail
bin=$1
tmp=$(mktemp -d)
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
# Blocks until the server is ready and has written its number (or has died).
read -r n <"$tmp/display" || true
if [[ -z ${n:-} ]]; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
unset WAYLAND_DISPLAY
DISPLAY=:$n "$bin"
