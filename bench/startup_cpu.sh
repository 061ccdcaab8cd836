#!/usr/bin/env bash
# CPU that kv63 uses from its start to the main menu on a directory of 32,000
# entries of different names, as the kernel counts it (/proc/PID/schedstat),
# from the program's own start (the shell that starts it is not counted), the
# best of five starts; and its resident memory there.
# Targets: at most 8 ms of CPU; RSS under 16 MB.
source "$(dirname "$0")/common.sh"
# mksample writes the file in one piece, as korvadir writes an import; how a
# file went into the page cache moves this figure (see bench/README.md).
"$bin/mksample" "$work/dir/BIG.DIR" 32000
best=""
rss=0
for run in 1 2 3 4 5; do
  start_wrapped kv "$work/dir" "KORVA_SOUND=off KORVA_COM1=$work/none KORVA_COM2=$work/none" \
    "$bin/kv63" /STANDALONE /SIZE:32500 BIG
  wait_for "Select a Function"
  pid=$(cat "$work/pid")
  ms=$(awk -v n="$(program_cpu_ns "$pid")" 'BEGIN { printf "%.1f", n / 1e6 }')
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  echo "start $run: ${ms} ms of CPU to the main menu, RSS $(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') MB"
  if [ -z "$best" ] || below "$ms" "$best"; then best=$ms; fi
done
echo "kv63 from start to the main menu with 32,000 entries: best ${best} ms of CPU (target <= 8 ms)"
below "$rss" $((16 * 1024)) && below "$best" 8.001
