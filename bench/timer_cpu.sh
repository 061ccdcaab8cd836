#!/usr/bin/env bash
# kv63 while the call timer runs: CPU over 10 seconds (target: under 1% of one
# core) and the bytes sent to the terminal per second, which should be only the
# changed digits of the clock, the present time and the elapsed time.
source "$(dirname "$0")/common.sh"
start_kv63
wait_for "Select a Function"
sleep 3
tm send-keys -t kv Enter Enter Escape  # select the first entry
wait_for "Name:"
sleep 3
choose "LOG THIS CALL"
wait_for "TIMING CALL"
sleep 2
before=$(stat -c %s "$work/out.log")
pct=$(cpu_percent "$(cat "$work/pid")" 10)
after=$(stat -c %s "$work/out.log")
per_second=$(((after - before) / 10))
echo "kv63 timing a call: ${pct}% of one core over 10 s (target < 1%)"
echo "kv63 timing a call: $per_second bytes a second to the terminal"
below "$pct" 1
# Three times of eleven cells each at most, a 3-byte glyph per cell, with cursor moves.
[ "$per_second" -lt 300 ]
