#!/usr/bin/env bash
# CPU used by kv63 while it waits in the main menu, over 10 seconds.
# Target: under 1% of one core.
source "$(dirname "$0")/common.sh"
start_kv63
wait_for "Select a Function"
sleep 3   # past the timed messages
pct=$(cpu_percent "$(cat "$work/pid")" 10)
echo "kv63 waiting in the main menu: ${pct}% of one core over 10 s (target <= 0.1%)"
below "$pct" 0.1001
