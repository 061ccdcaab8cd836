#!/usr/bin/env bash
# CPU that kv63 uses from its start to the main menu on a directory of 32,000
# entries of different names, as the kernel counts it (/proc/PID/schedstat),
# the best of five starts; and its resident memory there.
# Targets: at most 8 ms of CPU; RSS under 16 MB.
source "$(dirname "$0")/common.sh"
"$bin/mksample" "$work/dir/BIG.DIR" 32000
best=""
for run in 1 2 3 4 5; do
  tm kill-session -t kv 2>/dev/null || true
  rm -f "$work/pid"
  tm new-session -d -x 80 -y 25 -s kv \
    "cd $work/dir && echo \$\$ >$work/pid && exec env TERM=tmux-256color LANG=C.UTF-8 KORVA_SOUND=off KORVA_COM1=$work/none KORVA_COM2=$work/none $bin/kv63 /STANDALONE /SIZE:32500 BIG"
  wait_for "Select a Function"
  pid=$(cat "$work/pid")
  ns=$(awk '{print $1}' "/proc/$pid/schedstat")
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  ms=$(awk -v n="$ns" 'BEGIN { printf "%.1f", n / 1e6 }')
  echo "start $run: ${ms} ms of CPU to the main menu, RSS $((rss / 1024)) MB"
  if [ -z "$best" ] || below "$ms" "$best"; then best=$ms; fi
done
echo "kv63 from start to the main menu with 32,000 entries: best ${best} ms of CPU (target <= 8 ms)"
