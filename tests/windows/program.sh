#!/usr/bin/env bash
# orvane.exe under wine, on the X display and wine prefix scripts/test-windows
# set up (DISPLAY, WINEPREFIX), against the sample service on 127.0.0.1:
#   - the window shows the first picture (its colour left of the bubble) and
#     its title, drawn with IPA Gothic, which the test copies into the prefix's
#     Fonts folder and the Windows font listing finds there;
#   - Right five times makes the next picture come after 5 s, Left five times
#     puts the 10 s back; on the third picture s saves the GIF byte for byte,
#     under its Japanese title, into a --save-dir with a Japanese name; c
#     prints the address and puts it on the clipboard, read back through
#     wine's bridge to the X clipboard (xclip); p shows the red status; f
#     toggles full screen; q and the close button end it with exit code 0;
#   - started from a console (cmd.exe), its lines reach that console;
#   - with the service refused the status shows ERROR, and q ends the program
#     within 1.5 s, printing nothing for it, while a name lookup never answers
#     (HANG_SO, preloaded into wine: a getaddrinfo that holds names ending in
#     .hang.invalid);
#   - without --save-dir, s saves into the user's Pictures\orvane;
#   - "Case Test", "CASE TEST", "Case Test" saved: two files, each with its
#     own picture's bytes; a save whose whole path passes 260 characters;
#   - a bad option: its text on standard error and exit code 2; no font:
#     "font not found" and exit code 1; each with a message box as well when
#     the output goes nowhere a reader sees (/dev/null), none when it goes to
#     files (a script's).
# Usage: program.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR HANG_SO VERSION [SCREENSHOT]
#   ORVANE: a command that runs orvane.exe under wine with its arguments; the
#   environment names wine64 (ORVANE_CMD) and the program (ORVANE_EXE) too.
#   SCREENSHOT: where to keep a picture of the window, its frame included,
#   showing the first picture.
source "$(dirname "$0")/../window/lib.sh"
work_init "$1"
# shellcheck disable=SC2034  # WM_DELETE: lib.sh's close_window reads it
WM_DELETE=$2 service=$3 samples=$4 hang_so=$5 version=$6 keep=${7:-}
[[ -n ${DISPLAY:-} && -n ${WINEPREFIX:-} ]] || fail "DISPLAY and WINEPREFIX must be set"

fonts=$WINEPREFIX/drive_c/windows/Fonts
# Leaves the prefix's Fonts folder as it was (the font listing's own tests
# expect it empty), then lib.sh's cleanup.
cleanup() {
  local rc=$?
  rm -f "$fonts/ipag.ttf"
  set +e
  (exit "$rc")
  win_cleanup  # exits with the status it finds
}
trap cleanup EXIT

first=/images/cache/mochi/20240105/k3f9a2.gif  # 480 x 320, background #2a9d8f
title=$(awk -F'\t' -v p="$first" '$1 == p { print $2 }' "$samples/titles.tsv")
expect_eq "今日はいい天気ですね" "$title" "first sample's title"
teal="42 157 143"

# A window found by name may not be mapped yet: focusing it would fail.
shown_window() { find_window && xwininfo -id "$WID" | grep -q 'Map State: IsViewable'; }

# The window wine makes without a window manager has a frame of its own
# drawn around the 800 x 600 client area: pictures are taken of that area.
window_up() {
  WID=""
  wait_for 20 shown_window || fail "no window named orvane"
  wait_for 15 grep -qE $': loading font\r?$' "$WORK/out.log" || fail "no font line"
}
client_shot() {  # FILE
  local geo w h b
  geo=$(window_size)
  w=${geo%x*} h=${geo#*x}
  if ((w == 1024 && h == 768)); then
    import -window "$WID" "$1"
    return
  fi
  b=$(((w - 800) / 2))
  import -window "$WID" "$WORK/frame.png"
  convert "$WORK/frame.png" -crop "800x600+$b+$((h - 600 - b))" +repage "$1"
}
picture_shown() {
  client_shot "$WORK/shot.png"
  (($(distance "$(mean_rgb "$WORK/shot.png" 165 200 25 40)" "$teal") <= 40))
}
red_status() {
  client_shot "$WORK/shot.png"
  (($(count_pixels "$WORK/shot.png" 600 555 200 45 'r > 200 && g < 60 && b < 60') > 50))
}
requested() { grep -c '^/images/cache/' "$WORK/out.log" || true; }
at_least() { (($(requested) >= $1)); }

# Started from a console (cmd.exe in wine's console, on a pseudo-terminal of
# script's): the version line reaches that console. Wine's console draws with
# escape sequences and moves the cursor over spaces: both are dropped.
console=$(timeout 30 script -qec "$(printf '%q ' "$ORVANE_CMD" cmd /c "$ORVANE_EXE" --version)" /dev/null |
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d ' \r') || fail "cmd /c orvane.exe --version failed: $console"
grep -qxF "orvane$version" <<<"$console" || fail "no version line on the console: '$console'"

# A bad option, from a script: standard error has it; no message box waits.
(cd "$WORK" && "$ORVANE" --bogus >"$WORK/out.log" 2>"$WORK/err.log") && fail "--bogus was accepted" ||
  expect_eq 2 "$?" "exit code of --bogus"
expect_eq "orvane: unknown option '--bogus'" "$(head -n1 "$WORK/err.log" | tr -d '\r')" "--bogus"

# The same with nothing reading the output (/dev/null, as for a program
# started from Explorer): a message box titled orvane; Return closes it.
(cd "$WORK" && exec "$ORVANE" --bogus >/dev/null 2>&1) &
ORVANE_PID=$!
wait_for 20 shown_window || fail "no message box for --bogus"
running || fail "the program ended before its message box was closed"
send_keys Return
wait_exit
expect_eq 2 "$EXIT_CODE" "exit code of --bogus after its message box"

# No font in the prefix's Fonts folder: "font not found", exit code 1, and
# with the output going nowhere a reader sees, a message box.
[[ -z $(ls -A "$fonts") ]] || fail "the prefix's Fonts folder is not empty: $(ls -A "$fonts")"
(cd "$WORK" && "$ORVANE" >"$WORK/out.log" 2>"$WORK/err.log") && fail "started without a font" ||
  expect_eq 1 "$?" "exit code without a font"
expect_eq "font not found" "$(tail -n1 "$WORK/out.log" | tr -d '\r')" "last line without a font"
(cd "$WORK" && exec "$ORVANE" >/dev/null 2>&1) &
ORVANE_PID=$!
wait_for 20 shown_window || fail "no message box without a font"
send_keys Return
wait_exit
expect_eq 1 "$EXIT_CODE" "exit code without a font after its message box"

cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$fonts/ipag.ttf"
service_start "$service" "$samples"

# The first picture, its title, the font the listing found.
savedir=$WORK/保存先
orvane_start -- --save-dir "Z:${savedir//\//\\}"
window_up
expect_eq 'C:\windows\fonts\ipag.ttf: loading font' "$(tr -d '\r' <"$WORK/out.log" | grep ': loading font$')" \
  "font line"
wait_for 20 at_least 1 || fail "no picture requested"
t_first=$(now_ms)
expect_eq "$first" "$(grep -m1 '^/images/cache/' "$WORK/out.log" | tr -d '\r')" "first picture requested"
wait_for 10 picture_shown || fail "the first picture is not shown"
sleep 2  # the fade's end
client_shot "$WORK/first.png"
white='r > 200 && g > 200 && b > 200'
(($(count_pixels "$WORK/first.png" 15 15 400 45 "$white") > 100)) || fail "no title drawn at the top left"
# With the frame wine draws: what a Windows user sees.
[[ -z $keep ]] || cp "$WORK/frame.png" "$keep"

# Right five times: the next picture 5 s after the first, not 10 s; Left
# five times: 10 s again.
send_keys Right Right Right Right Right
wait_for 10 at_least 2 || fail "no second picture within 10 s of five Rights"
ms=$(($(now_ms) - t_first))
echo "second picture requested $ms ms after the first (five Rights)"
((ms <= 7500)) || fail "the second picture came $ms ms after the first, not about 5 s"
send_keys Left Left Left Left Left
t0=$(now_ms)
wait_for 15 at_least 3 || fail "no third picture within 15 s of five Lefts"
ms=$(($(now_ms) - t0))
echo "third picture requested $ms ms after the second (five Lefts)"
((ms >= 7500)) || fail "the third picture came $ms ms after the second, not about 10 s"

# s: the GIF as served, under its Japanese title, in a folder made for it.
third=$(grep '^/images/cache/' "$WORK/out.log" | tr -d '\r' | sed -n 3p)
title=$(awk -F'\t' -v p="$third" '$1 == p { print $2 }' "$samples/titles.tsv")
expect_eq "おはよう！" "$title" "third sample's title"
# 200 x 120 at (300, 240), background #e9c46a: s acts on it once it shows.
third_shown() {
  client_shot "$WORK/shot.png"
  (($(distance "$(mean_rgb "$WORK/shot.png" 302 245 4 8)" "233 196 106") <= 40))
}
wait_for 10 third_shown || fail "the third picture is not shown"
saved=$savedir/$title.gif
saved_it() { send_keys s; test -s "$saved"; }
wait_for 5 saved_it || fail "s saved nothing: $(ls -A "$savedir" 2>&1)"
cmp -s "$saved" "$samples$third" || fail "saved bytes differ from $third"
expect_eq "$title.gif" "$(ls -A "$savedir")" "files in the save folder"

# c: the address on the console and, through wine, on the X clipboard.
url="http://127.0.0.1:$SERVICE_PORT/${third:14:${#third}-18}/"
send_keys c
wait_for 5 eval 'tr -d "\r" <"$WORK/out.log" | grep -qxF "copying $url"' || fail "no line 'copying $url'"
clip_is() {
  xclip -o -selection clipboard >"$WORK/clip.txt" 2>/dev/null </dev/null || return 1
  printf '%s' "$url" | cmp -s - "$WORK/clip.txt"
}
wait_for 5 clip_is || fail "clipboard holds '$(cat "$WORK/clip.txt")', not '$url'"

# p: the red status.
send_keys p
wait_for 5 red_status || fail "no red status after p"
send_keys p

# f: full screen and back.
size_is() { [[ $(window_size) == "$1" ]]; }
windowed=$(window_size)
send_keys f
wait_for 5 size_is 1024x768 || fail "full screen: window of $(window_size)"
send_keys f
wait_for 5 size_is "$windowed" || fail "back from full screen: window of $(window_size)"
quit_timed "after the slideshow" 1500

# Without --save-dir: s saves into the user's Pictures\orvane, made for it
# (the prefix's Pictures folder as the system names it); then the close button.
pictures=$(find "$WINEPREFIX/drive_c/users" -maxdepth 2 -name Pictures | grep -v /Public/ | head -n1)
[[ -n $pictures ]] || fail "no Pictures folder in the prefix"
[[ ! -e $pictures/orvane ]] || fail "$pictures/orvane is there already"
orvane_start
window_up
wait_for 10 picture_shown || fail "the first picture is not shown"
saved=$pictures/orvane/$(awk -F'\t' -v p="$first" '$1 == p { print $2 }' "$samples/titles.tsv").gif
wait_for 5 saved_it || fail "s saved nothing into Pictures\\orvane: $(ls -A "$pictures/orvane" 2>&1)"
cmp -s "$saved" "$samples$first" || fail "saved bytes differ from $first"
rm -rf "${pictures:?}/orvane"
close_window
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code after the close button"

# The service refused: ERROR; q ends the program at once.
kill "$SERVICE_PID"
wait "$SERVICE_PID" 2>/dev/null || true
SERVICE_PID=""
orvane_start
window_up
wait_for 10 red_status || fail "no ERROR status with the service refused"
quit_timed "the service refused" 1500

# A name lookup that never answers: q still ends the program at once.
(cd "$WORK" && exec env LD_PRELOAD="$hang_so" HANG_LOOKUP_BEGUN="$WORK/lookup-begun" "$ORVANE" \
  --service never.hang.invalid >"$WORK/out.log" 2>"$WORK/err.log") &
# shellcheck disable=SC2034  # lib.sh's quit_timed reads it
ORVANE_PID=$!
window_up
wait_for 10 test -e "$WORK/lookup-begun" || fail "no name lookup began"
sleep 0.5
quit_timed "a name lookup that never answers" 1500
# The lookup that quitting cut short is no failure to report.
if tr -d '\r' <"$WORK/out.log" | grep -q '^Unable'; then
  fail "a line for the lookup that quitting cut short"
fi
# Titles that differ in letter case alone, saved on a file system that folds
# it: "Case Test", "CASE TEST", "Case Test" again (a service of its own that
# lists three sample pictures under those titles). Two files: the first
# title's replaced by its second picture, the other title's under its tagged
# name; each with the bytes of its picture. n moves on to the next picture.
mkdir -p "$WORK/case"
ln -s "$samples/images" "$WORK/case/images"
mapfile -t pics < <(cut -f1 "$samples/titles.tsv" | head -n3)
printf '%s\tCase Test\n%s\tCASE TEST\n%s\tCase Test\n' "${pics[@]}" >"$WORK/case/titles.tsv"
service_start "$service" "$WORK/case"
casedir=$WORK/case-save
orvane_start -- --save-dir "Z:${casedir//\//\\}"
window_up
holds() { cmp -s "$casedir/$1" "$samples$2"; }
save_until() { send_keys s; holds "$@"; }  # FILE PICTURE: s until FILE holds PICTURE
wait_for 10 save_until "Case Test.gif" "${pics[0]}" || fail "no Case Test.gif with ${pics[0]}"
send_keys n
wait_for 10 save_until "CASE TEST_9ec4a817.gif" "${pics[1]}" ||
  fail "CASE TEST did not get a file of its own: $(ls -A "$casedir")"
send_keys n
wait_for 10 save_until "Case Test.gif" "${pics[2]}" || fail "Case Test.gif does not hold ${pics[2]}"
holds "CASE TEST_9ec4a817.gif" "${pics[1]}" || fail "CASE TEST's file was replaced"
expect_eq "CASE TEST_9ec4a817.gif|Case Test.gif" "$(ls -A "$casedir" | LC_ALL=C sort | paste -sd'|')" \
  "files after Case Test, CASE TEST, Case Test"
quit_timed "after the letter-case saves" 1500

# A title long enough that the save's whole path passes 260 characters.
long=$(printf 'L%.0s' $(seq 230))
printf '%s\t%s\n' "${pics[0]}" "$long" >"$WORK/case/titles.tsv"
kill "$SERVICE_PID"
wait "$SERVICE_PID" 2>/dev/null || true
service_start "$service" "$WORK/case"
orvane_start -- --save-dir "Z:${casedir//\//\\}"
window_up
path="Z:${casedir//\//\\}\\$long.gif"
((${#path} > 260)) || fail "the path is only ${#path} characters long"
wait_for 10 save_until "$long.gif" "${pics[0]}" || fail "no file of ${#path} characters' path"
echo "saved under a path of ${#path} characters"
quit_timed "after the long save" 1500
echo "all Windows program checks passed"
