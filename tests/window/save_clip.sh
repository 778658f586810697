#!/usr/bin/env bash
# s and c on the running slideshow, against the sample service: before the
# first picture both do nothing; then s saves the shown picture byte for byte
# into save/ and c prints "copying <address>" and puts exactly that address on
# the clipboard, read back by another client (xclip).
# Usage: save_clip.sh ORVANE WM_DELETE SERVICE PORT SAMPLES_DIR
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 port=$4 samples=$5
mkdir "$WORK/save"

# No service yet, so no picture can arrive.
orvane_start
wait_window
send_keys s c
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code without a picture"
grep -q '^copying ' "$WORK/out.log" && fail "c copied without a picture"
expect_eq "" "$(ls -A "$WORK/save")" "files in save/ without a picture"

service_start "$service" "$port" "$samples"

orvane_start
wait_window
wait_for 20 grep -q '^/images/cache/' "$WORK/out.log" || fail "no picture requested"
# The first picture stays for the interval (10 s): keys pressed until it shows act on it.
first=$(grep -m1 '^/images/cache/' "$WORK/out.log")
title=$(awk -F'\t' -v p="$first" '$1 == p { print $2 }' "$samples/titles.tsv")
[[ -n "$title" ]] || fail "no title for $first"
saved=$WORK/save/$title.gif  # the sample titles hold nothing a file name refuses

saved_it() { send_keys s; test -s "$saved"; }
wait_for 5 saved_it || fail "s saved nothing: $(ls -A "$WORK/save")"
cmp -s "$saved" "$samples$first" || fail "saved bytes differ from $first"
expect_eq "$title.gif" "$(ls -A "$WORK/save")" "files in save/"

url="http://127.0.0.1/${first:14:${#first}-18}/"
send_keys c
wait_for 5 grep -qxF "copying $url" "$WORK/out.log" || fail "no line 'copying $url'"
# xclip keeps inherited descriptors open in a child: its output goes to a file.
xclip -o -selection clipboard >"$WORK/clip.txt" 2>/dev/null || fail "xclip could not read the clipboard"
printf '%s' "$url" | cmp -s - "$WORK/clip.txt" || fail "clipboard holds '$(cat "$WORK/clip.txt")', not '$url'"

send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"
