#!/usr/bin/env bash
# s and c on the running slideshow, against the sample service: before the
# first picture both do nothing; then s saves the shown picture byte for byte
# into the folder named by --save-dir, made as it is missing, and c prints
# "copying <address>" (with the service's port) and puts exactly that address
# on the clipboard, read back by another client (xclip). A save that fails
# prints why and shows "Save failed" in red.
# Usage: save_clip.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4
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

service_start "$service" "$samples"

orvane_start -- --save-dir pictures/new
wait_window
wait_for 20 grep -q '^/images/cache/' "$WORK/out.log" || fail "no picture requested"
# The first picture stays for the interval (10 s): keys pressed until it shows act on it.
first=$(grep -m1 '^/images/cache/' "$WORK/out.log")
title=$(awk -F'\t' -v p="$first" '$1 == p { print $2 }' "$samples/titles.tsv")
[[ -n "$title" ]] || fail "no title for $first"
saved=$WORK/pictures/new/$title.gif  # the sample titles hold nothing a file name refuses

saved_it() { send_keys s; test -s "$saved"; }
wait_for 5 saved_it || fail "s saved nothing: $(ls -A "$WORK/pictures/new" 2>&1)"
cmp -s "$saved" "$samples$first" || fail "saved bytes differ from $first"
expect_eq "$title.gif" "$(ls -A "$WORK/pictures/new")" "files in pictures/new/"

url="http://127.0.0.1:$SERVICE_PORT/${first:14:${#first}-18}/"
send_keys c
wait_for 5 grep -qxF "copying $url" "$WORK/out.log" || fail "no line 'copying $url'"
# xclip keeps inherited descriptors open in a child: its output goes to a file.
xclip -o -selection clipboard >"$WORK/clip.txt" 2>/dev/null || fail "xclip could not read the clipboard"
printf '%s' "$url" | cmp -s - "$WORK/clip.txt" || fail "clipboard holds '$(cat "$WORK/clip.txt")', not '$url'"

send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"

# A save folder that cannot be made: the reason on the console, "Save failed" in red.
touch "$WORK/file"
orvane_start -- --save-dir file/sub
wait_window
wait_for 20 grep -q '^/images/cache/' "$WORK/out.log" || fail "no picture requested"
red_status() {
  screenshot "$WORK/shot.png"
  (($(count_pixels "$WORK/shot.png" 600 555 200 45 'r > 200 && g < 60 && b < 60') > 50))
}
refused() { send_keys s; grep -qxF "cannot make the folder file/sub: Not a directory" "$WORK/out.log"; }
wait_for 5 refused || fail "no line for the failed save"
wait_for 5 red_status || fail "no red status after the failed save"
send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code after a failed save"
