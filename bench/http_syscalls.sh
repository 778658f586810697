#!/usr/bin/env bash
# System calls per request of each HTTP client (bench/http_clients.h) on every
# case of the HTTP benchmarks, counted by strace -c -f around the helper
# orvane_http_probe: the calls of a run of FEW requests subtracted from those
# of a run of MANY, divided by the difference, so that the process's start
# and its first connection drop out. Prints for each case
#   http <size> <framing> <connection> syscalls: orvane <n> raw <n> curl sized <n> curl discard <n>  goal orvane <= raw+<2|1>  met|missed
# Counts under strace are of a slowed-down program: a large body arrives in
# other pieces than without it, so those figures are a guide, not a bound.
# Usage: bench/http_syscalls.sh PROBE NGINX_PORT
set -euo pipefail
probe=$1
port=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# calls CLIENT PATH SIZE REQUESTS [kept]: all system calls of one run
calls() {
  strace -f -c -o "$out" "$probe" "$@" >/dev/null || {
    echo "bench/http_syscalls.sh: $1 failed on $2" >&2
    exit 1
  }
  awk '$NF == "total" { print $4 }' "$out"
}

for size in 2KB:2048 64KB:65536 1MB:1048576 50MB:52428800; do
  label=${size%%:*} bytes=${size##*:}
  few=2 many=22
  [[ $label == 50MB ]] && many=12
  for framing in length chunked; do
    path=/$label.gif
    [[ $framing == chunked ]] && path=/chunked/$label.gif
    for connection in new kept; do
      kept=()
      [[ $connection == kept ]] && kept=(kept)
      line="http $label $framing $connection syscalls:"
      declare -A per=()
      for client in orvane raw "curl sized" "curl discard"; do
        a=$(calls "$client" "$port" "$path" "$bytes" "$few" "${kept[@]}")
        b=$(calls "$client" "$port" "$path" "$bytes" "$many" "${kept[@]}")
        per[$client]=$(awk -v a="$a" -v b="$b" -v n=$((many - few)) 'BEGIN { printf "%.1f", (b - a) / n }')
        line+=" $client ${per[$client]}"
      done
      goal=2
      [[ $connection == kept ]] && goal=1
      verdict=$(awk -v o="${per[orvane]}" -v r="${per[raw]}" -v g=$goal 'BEGIN { print (o <= r + g ? "met" : "missed") }')
      echo "$line  goal orvane <= raw+$goal  $verdict"
    done
  done
done
