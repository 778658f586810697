#!/usr/bin/env bash
# The slideshow end to end, against the sample service: the first picture
# appears centred and fades in (a later screenshot is closer to its colours
# than an earlier one), its title is drawn in white, and with the interval at
# its floor of 5 s (-i 5) the next picture follows after it.
# Usage: e2e_slideshow.sh ORVANE WM_DELETE SERVICE SAMPLES_DIR [SCREENSHOT]
#   SCREENSHOT: where to keep a screenshot of the running slideshow.
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"
service=$3 samples=$4 keep=${5:-}

# The first two sample pictures, in list order (samples/titles.tsv).
first=/images/cache/mochi/20240105/k3f9a2.gif    # 480 x 320, background #2a9d8f
second=/images/cache/tanuki/20240107/p0x7.gif    # 260 x 160, background #e76f51
expect_eq "$first" "$(sed -n 1p "$samples/titles.tsv" | cut -f1)" "first sample"
expect_eq "$second" "$(sed -n 2p "$samples/titles.tsv" | cut -f1)" "second sample"

requested() { grep -c '^/images/cache/' "$WORK/out.log" || true; }
at_least() { (( $(requested) >= $1 )); }
now() { date +%s.%N; }

service_start "$service" "$samples"

orvane_start -- -i 5
wait_window
wait_for 20 at_least 1 || fail "no picture requested"
t1=$(now)
screenshot "$WORK/early.png"
expect_eq "$first" "$(grep -m1 '^/images/cache/' "$WORK/out.log")" "first picture requested"
expect_eq "/seriflist/?page=1" "$(awk 'f { print; exit } /: loading font$/ { f = 1 }' "$WORK/out.log")" \
  "first request after the font line"

# Picture 1 lies at ((800 - 480) / 2, (600 - 320) / 2) = (160, 140) to (640, 460);
# its left margin (x 160-197) is background all the way down to its tail.
teal="42 157 143"
sleep 2
screenshot "$WORK/late.png"
early=$(distance "$(mean_rgb "$WORK/early.png" 165 200 25 40)" "$teal")
late=$(distance "$(mean_rgb "$WORK/late.png" 165 200 25 40)" "$teal")
echo "fade-in: off the picture's colour by $early, 2 s later by $late"
(( late < early )) || fail "no fade-in: off the picture's colour by $early, later by $late"
(( late <= 40 )) || fail "the picture has not faded in after 2 s: off by $late"

# Centred: picture at its four edges, black just outside them.
dark='r < 20 && g < 20 && b < 20'
near_teal='r < 90 && g > 110 && b > 100 && g - r > 60'
for edge in "150 220 dark" "165 220 teal" "645 220 dark" "630 220 teal" \
            "400 130 dark" "400 145 teal" "600 465 dark" "600 455 teal"; do
  read -r x y want <<<"$edge"
  test=$dark; [[ $want == teal ]] && test=$near_teal
  expect_eq 9 "$(count_pixels "$WORK/late.png" $((x - 1)) $((y - 1)) 3 3 "$test")" "$want pixels at ($x, $y)"
done

# The title, white at (15, 15), above the picture.
white='r > 200 && g > 200 && b > 200'
(( $(count_pixels "$WORK/late.png" 15 15 400 45 "$white") > 100 )) || fail "no title drawn at the top left"
[[ -n $keep ]] && cp "$WORK/late.png" "$keep"

# The next picture: requested once the 5 s interval has passed since the first swap.
wait_for 15 at_least 2 || fail "no second picture within 15 s"
t2=$(now)
expect_eq "$second" "$(grep '^/images/cache/' "$WORK/out.log" | sed -n 2p)" "second picture requested"
gap=$(awk -v a="$t1" -v b="$t2" 'BEGIN { printf "%d", (b - a) * 10 }')  # tenths of a second
(( gap >= 45 && gap <= 80 )) || fail "second picture requested $gap tenths of a second after the first"
echo "second picture requested $gap tenths of a second after the first"

# Picture 2 lies at (270, 220) to (530, 380); its left margin is 22 pixels wide.
orange_shown() {
  screenshot "$WORK/next.png"
  (($(distance "$(mean_rgb "$WORK/next.png" 273 250 15 30)" "231 111 81") <= 40))
}
wait_for 5 orange_shown || fail "the second picture did not fade in"

send_keys q
wait_exit
expect_eq 0 "$EXIT_CODE" "exit code"
