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
