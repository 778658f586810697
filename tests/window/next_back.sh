#!/usr/bin/env bash
# The next and previous keys against the sample service, whose pictures have
# backgrounds of distinct colours: n shows a new picture at once, BackSpace
# the one before from memory (no request), a second BackSpace with nothing
# earlier keeps it, n walks forward through what was stepped over before it
# asks for anything new; Space and Page Down do as n, Page Up as BackSpace.
# s after BackSpace saves the earlier picture's bytes.
# Usage: next_back.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4
service_start "$service" "$samples"

# Whether the window shows the sample picture PATH: its background colour, 4
# pixels in from its corner, where the centred picture puts it.
shows() {  # PATH
  local f=$samples$1 w h want
  read -r w h < <(identify -format '%w %h\n' "${f}[0]")
  want=$(convert "${f}[0]" -crop 1x1+4+4 +repage -depth 8 txt:- |
    awk -v FS='[(),]+' 'NR == 2 { printf "%d %d %d\n", $3, $4, $5 }')
  screenshot "$WORK/shot.png"
  local got
  got=$(mean_rgb "$WORK/shot.png" $(((800 - w) / 2 + 3)) $(((600 - h) / 2 + 3)) 3 3)
  (($(distance "$got" "$want") <= 16))  # the fade stops a few levels short
}
pictures() { grep '^/images/cache/' "$WORK/out.log" || true; }
requested() { (($(pictures | wc -l) >= $1)); }
picture() { pictures | sed -n "${1}p"; }
expect_shown() {  # N WHAT: waits until the N-th picture requested is shown
  local p
  p=$(picture "$1")
  wait_for 10 shows "$p" || fail "$2: picture $1 ($p) is not shown"
}

mkdir "$WORK/save"
# An interval of ten minutes: only the keys change the picture.
orvane_start -- -i 600 -s save
wait_window
wait_for 20 requested 1 || fail "no picture requested"
expect_shown 1 "at start"

send_keys n
wait_for 10 requested 2 || fail "n asked for no new picture"
expect_shown 2 "after n"
send_keys BackSpace
expect_shown 1 "after n BackSpace"
send_keys BackSpace
sleep 0.5
expect_shown 1 "after n BackSpace BackSpace"
send_keys n
expect_shown 2 "after n BackSpace BackSpace n"
expect_eq 2 "$(pictures | wc -l)" "pictures requested after n BackSpace BackSpace n"

# Space and Page Down as n (new pictures), Page Up as BackSpace.
send_keys space
wait_for 10 requested 3 || fail "Space asked for no new picture"
expect_shown 3 "after Space"
send_keys Next
wait_for 10 requested 4 || fail "Page Down asked for no new picture"
expect_shown 4 "after Page Down"
send_keys Prior
expect_shown 3 "after Page Up"

# s after BackSpace saves the earlier picture, byte for byte.
send_keys BackSpace
expect_shown 2 "after Page Up BackSpace"
send_keys s
p=$(picture 2)
title=$(awk -F'\t' -v p="$p" '$1 == p { print $2 }' "$samples/titles.tsv")
wait_for 5 test -s "$WORK/save/$title.gif" || fail "s after BackSpace saved nothing: $(ls -A "$WORK/save")"
cmp -s "$WORK/save/$title.gif" "$samples$p" || fail "s after BackSpace saved other bytes than $p"
expect_eq "$title.gif" "$(ls -A "$WORK/save")" "files saved"
expect_eq 4 "$(pictures | wc -l)" "pictures requested at the end"

send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"
