# Shared pieces of the benchmark scripts that measure the real programs: a
# private tmux server at 80 x 25, the sample directory, CPU time from /proc.
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/tmux.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/menus.sh"
mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
printf '0,0,1,0,0,0,0,0,0,0\r\n' >"$work/dir/KORVA.CFG"

# kv63 on the sample, through the end-to-end tests' wrapper (its output
# logged to $work/out.log, its process id in $work/pid).
start_kv63() {
  start_wrapped kv "$work/dir" \
    "KORVA_SOUND=off KORVA_COM1=${KORVA_COM1:-$work/none} KORVA_COM2=$work/none" \
    "$bin/kv63" /STANDALONE SAMPLE
}
wait_for() {
  local i
  for ((i = 0; i < 300; i++)); do
    tm capture-pane -p -t kv | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "never saw: $1" >&2
  exit 1
}
# Nanoseconds of CPU the process has used so far, as the scheduler counts them
# (finer than the clock ticks of /proc/PID/stat, which are 10 ms).
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
# Nanoseconds of CPU the program started by start_wrapped has used since it
# began: its process's total less what the wrapper's shell had used before it
# gave the process over to the program.
program_cpu_ns() { echo $(($(cpu_ns "$1") - $(cat "$work/pid.cpu"))); }
# Percentage of one core used by process $1 over $2 seconds.
cpu_percent() {
  local before after
  before=$(cpu_ns "$1")
  sleep "$2"
  after=$(cpu_ns "$1")
  awk -v b="$before" -v a="$after" -v s="$2" 'BEGIN { printf "%.3f", (a - b) / 1e7 / s }'
}
# True when $1 < $2, for decimal numbers.
below() { awk -v x="$1" -v y="$2" 'BEGIN { exit !(x < y) }'; }
