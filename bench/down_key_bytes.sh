#!/usr/bin/env bash
# Bytes kv63 sends to the terminal for one Down key in the main menu: only the
# two rows whose highlight changes, not the screen. Reported beside the bytes
# of the whole first screen, for scale.
source "$(dirname "$0")/common.sh"
start_kv63
wait_for "Select a Function"
sleep 4
whole=$(stat -c %s "$work/out.log")
# Measure right after a clock tick, so that the clock does not count.
t=$(date +%s); while [ "$(date +%s)" = "$t" ]; do sleep 0.01; done
sleep 0.1
before=$(stat -c %s "$work/out.log")
tm send-keys -t kv Down
sleep 0.3
after=$(stat -c %s "$work/out.log")
down=$((after - before))
echo "one Down key: $down bytes (the start-up screens took $whole bytes; two menu rows are 2 x 34 cells)"
# Two rows of 34 cells, each cell at most a 3-byte glyph, plus cursor moves and colours.
[ "$down" -lt 400 ]
