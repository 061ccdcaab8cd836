# A private tmux server for the end-to-end tests and the benchmarks: its own
# socket and configuration (no status line, no escape delay, panes that stay
# after their program ends, TERM=tmux-256color), removed with the scratch
# directory $work when the script ends. A script that sources this defines
# `screen` (what `fail` shows) and may set $modem_pid for a kvmodem to stop.

work=$(mktemp -d)
cat >"$work/tmux.conf" <<'CONF'
set -g status off
set -s escape-time 0
set -g default-terminal tmux-256color
set -g remain-on-exit on
CONF

tm() { tmux -S "$work/tmux.sock" -f "$work/tmux.conf" "$@"; }
modem_pid=""
cleanup() {
  tm kill-server 2>/dev/null || true
  [ -z "$modem_pid" ] || kill "$modem_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen >&2 || true
  failures=$((failures + 1))
}

# Starts a program in a fresh 80 x 25 session of the private server, through a
# wrapper that lets it begin only once its output is logged to $work/out.log,
# and records the terminal settings before and after it ($work/stty.before,
# $work/stty.after), its process id ($work/pid), the CPU its process had
# used before the program began ($work/pid.cpu, nanoseconds), its standard error
# ($work/stderr) and its exit status ($work/status, "status N", written last,
# so that a test that sees it finds the rest written whole). A program
# ended by a crash signal leaves no core file.
#   start_wrapped SESSION DIRECTORY "NAME=VALUE ..." PROGRAM [WORD...]
start_wrapped() {
  local session=$1 dir=$2 settings=$3
  shift 3
  tm kill-session -t "$session" 2>/dev/null || true
  rm -f "$work"/stty.before "$work"/stty.after "$work"/status "$work"/pid "$work"/pid.cpu "$work"/stderr \
    "$work"/go "$work"/out.log
  cat >"$work/run.sh" <<EOF
ulimit -c 0
cd "$dir"
while [ ! -e "$work/go" ]; do sleep 0.02; done
stty -a >"$work/stty.before"
sh -c 'read cpu _ </proc/self/schedstat; echo \$cpu >"\$0.cpu"; echo \$\$ >"\$0"; exec "\$@"' \
  "$work/pid" "\$@" 2>"$work/stderr"
status=\$?
stty -a >"$work/stty.after"
echo "status \$status" >"$work/status"
EOF
  tm new-session -d -x 80 -y 25 -s "$session" \
    "env TERM=tmux-256color LANG=C.UTF-8 $settings sh $work/run.sh $(printf '%q ' "$@")"
  tm pipe-pane -o -t "$session" "cat >>$work/out.log"
  touch "$work/go"
}

# Polls until the command succeeds, for up to $timeout seconds (default 10).
eventually() {
  local tries=$(( ${timeout:-10} * 20 ))
  local i
  for ((i = 0; i < tries; i++)); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  return 1
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "ok"
}
