#!/usr/bin/env bash
# The command line without a display: --help and --version print and exit 0
# without opening a window; a bad option gives its reason (the user's text with
# its control bytes escaped) and a pointer to --help on standard error and exit
# code 2; a run with no X display (DISPLAY unset, no SDL_VIDEODRIVER chosen)
# says so and exits 1, and so does one whose display does not answer.
# Usage: command_line.sh ORVANE VERSION
source "$(dirname "$0")/lib.sh"
work_init "$1"
version=$2
unset DISPLAY SDL_VIDEODRIVER WAYLAND_DISPLAY XDG_RUNTIME_DIR

run() {  # ARG...: the program's output in $WORK/out.log and err.log, its exit code in $EXIT_CODE
  EXIT_CODE=0
  (cd "$WORK" && exec env ${ORVANE_PRELOAD:+"LD_PRELOAD=$ORVANE_PRELOAD"} "$ORVANE" "$@" >"$WORK/out.log" 2>"$WORK/err.log") || EXIT_CODE=$?
}

for how in -h --help; do
  run "$how"
  expect_eq 0 "$EXIT_CODE" "exit code of $how"
  expect_eq "usage: orvane [-f|--fullscreen] [-i|--interval SECONDS] [-s|--save-dir DIR]" \
    "$(head -n1 "$WORK/out.log")" "first line of $how"
  expect_eq "" "$(cat "$WORK/err.log")" "standard error of $how"
done
expect_eq "See orvane(1) for more." "$(tail -n1 "$WORK/out.log")" "last line of --help"

for how in -V --version; do
  run "$how"
  expect_eq 0 "$EXIT_CODE" "exit code of $how"
  expect_eq "orvane $version" "$(cat "$WORK/out.log")" "output of $how"
  expect_eq "" "$(cat "$WORK/err.log")" "standard error of $how"
done

for bad in "--bogus|orvane: unknown option '--bogus'" "-i 2|orvane: -i: '2' is below the 5 second floor" \
           "--interval=x|orvane: --interval: 'x' is not a whole number of seconds"; do
  IFS='|' read -r args reason <<<"$bad"
  # shellcheck disable=SC2086
  run $args
  expect_eq 2 "$EXIT_CODE" "exit code of $args"
  expect_eq "" "$(cat "$WORK/out.log")" "standard output of $args"
  expect_eq "$reason" "$(head -n1 "$WORK/err.log")" "reason for $args"
  expect_eq "Try 'orvane --help' for more information." "$(tail -n +2 "$WORK/err.log")" \
    "after the reason for $args"
done

# Terminal controls in an argument are shown escaped, never written raw.
run --service $'a\e]0;X\ab'
expect_eq 2 "$EXIT_CODE" "exit code of a host with terminal controls"
expect_eq "orvane: --service: 'a\\x1b]0;X\\x07b' is not a host name" "$(head -n1 "$WORK/err.log")" \
  "reason for a host with terminal controls"
LC_ALL=C grep -q $'[\x1b\x07]' "$WORK/err.log" && fail "a raw control byte on standard error"

run
expect_eq 1 "$EXIT_CODE" "exit code without a display"
expect_eq "cannot open a window: no X display (DISPLAY is not set)" "$(cat "$WORK/out.log")" \
  "console without a display"
expect_eq "" "$(cat "$WORK/err.log")" "standard error without a display"

# Only window drivers: a display that does not answer ends the start within
# 5 s with one line and nothing drawn on the terminal (classic SDL would fall
# back to its libcaca and aalib drivers); so does a Wayland display where the
# SDL loaded cannot draw there (classic SDL), or one that does not answer.
nowhere=":$((RANDOM % 1000 + 5000))"
while [[ -e /tmp/.X11-unix/X${nowhere#:} ]]; do nowhere=":$((${nowhere#:} + 1))"; done
for how in "DISPLAY=$nowhere" "WAYLAND_DISPLAY=orvane-nowhere-$$" \
  "WAYLAND_DISPLAY=orvane-nowhere-$$ XDG_RUNTIME_DIR=$WORK"; do
  read -ra assigns <<<"$how"
  t0=$(now_ms)
  EXIT_CODE=0
  (cd "$WORK" && exec env "${assigns[@]}" TERM=xterm ${ORVANE_PRELOAD:+"LD_PRELOAD=$ORVANE_PRELOAD"} \
    "$ORVANE" --service 127.0.0.1:1 >"$WORK/out.log" 2>"$WORK/err.log") || EXIT_CODE=$?
  ms=$(($(now_ms) - t0))
  expect_eq 1 "$EXIT_CODE" "exit code with $how"
  expect_eq 1 "$(wc -l <"$WORK/out.log")" "console lines with $how: $(cat "$WORK/out.log")"
  [[ $(cat "$WORK/out.log") == "cannot open a window: "* ]] ||
    fail "console with $how: $(cat "$WORK/out.log")"
  expect_eq "" "$(cat "$WORK/err.log")" "standard error with $how"
  ((ms < 5000)) || fail "the start with $how took $ms ms"
  echo "$how: $(cat "$WORK/out.log") ($ms ms)"
done
