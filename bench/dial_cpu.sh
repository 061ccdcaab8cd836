#!/usr/bin/env bash
# CPU used by kv63 while a dial waits for the modem (the far end rings and
# rings), over 10 seconds. Target: under 1% of one core.
source "$(dirname "$0")/common.sh"
printf '*  1 RINGING\n' >"$work/rules"
"$bin/kvmodem" --link "$work/modem" --script "$work/rules" &
modem_pid=$!
for _ in $(seq 100); do [ -e "$work/modem" ] && break; sleep 0.05; done
KORVA_COM1=$work/modem start_kv63
wait_for "Select a Function"
sleep 3
tm send-keys -t kv Enter Enter Escape
wait_for "DIAL SELECTED NUMBER"
sleep 3
tm send-keys -t kv Enter
wait_for "RINGING!"
pct=$(cpu_percent "$(cat "$work/pid")" 10)
echo "kv63 waiting for the modem during a dial: ${pct}% of one core over 10 s (target <= 0.1%)"
below "$pct" 0.1001
