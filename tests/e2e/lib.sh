# Shared pieces of the end-to-end tests of kv63: a private tmux server at
# 80 x 25 (TERM=tmux-256color), the program started in a scratch directory
# through a wrapper that records the terminal settings before and after and the
# program's status, and polling of capture-pane for what the screen shows.
#
# A test sources this file with the directory of the built programs as $1.

set -euo pipefail

bin=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/tmux.sh"
source "$(dirname "${BASH_SOURCE[0]}")/menus.sh"

expect_row() { eventually row_has "$1" "$2" || fail "row $1 is '$(row "$1")', without '$2'"; }

# The program ($program, by default kv63) in the scratch directory $work/dir,
# started with the given words, and environment settings from $env_extra.
# KORVA_COM1/2 point nowhere unless the test links a modem.
start_kv63() {
  mkdir -p "$work/dir"
  start_wrapped kv "$work/dir" \
    "KORVA_SOUND=off KORVA_COM1=${KORVA_COM1:-$work/nocom1} KORVA_COM2=$work/nocom2 ${env_extra:-}" \
    "${program:-$bin/kv63}" "$@"
}

has_status() { [ -s "$work/status" ]; }
# Waits for the program to end and checks its exit status and that the
# terminal's settings are as they were before it started.
expect_ended() {
  local want=$1
  eventually has_status || { fail "the program did not end"; return; }
  grep -qx "status $want" "$work/status" || fail "ended with $(cat "$work/status"), not $want"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal settings changed"
}

# The name list's highlighted row: its text in light grey on blue.
list_highlight() {
  colours | grep -oaE $'\e\\[37m\e\\[44m[^\e]+' | head -1 | sed -E $'s/^\e\\[37m\e\\[44m//; s/ +$//'
}
list_highlight_is() { [ "$(list_highlight)" = "$1" ]; }
expect_list_highlight() {
  eventually list_highlight_is "$1" || fail "list highlights '$(list_highlight)', not '$1'"
}

# An X10 mouse report: button (0 left, 2 right, 3 release), column and row from 1.
mouse() {
  local b=$1 col=$2 r=$3
  tm send-keys -t kv -H 1b 5b 4d "$(printf %x $((32 + b)))" "$(printf %x $((32 + col)))" \
    "$(printf %x $((32 + r)))"
}
click() {
  mouse 0 "$1" "$2"
  mouse 3 "$1" "$2"
}

# A simulated modem linked at $work/modem, logging to $work/modem.log.
start_modem() {
  "$bin/kvmodem" --link "$work/modem" --log "$work/modem.log" "$@" &
  modem_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do [ -e "$work/modem" ] && break; sleep 0.05; done
  export KORVA_COM1="$work/modem"
}

# From the main menu to the print menu.
open_print_menu() {
  choose "UTILITIES"
  expect_screen "CALENDAR  PRINT  SHELL CANCEL"
  choose_word PRINT
  expect_screen "CANCEL  DIRECTORY_LONG  DIRECTORY_SHORT  MAILING_LABELS  LOG"
}
# Print menu: CANCEL; main menu: QUIT THIS PROGRAM.
quit_from_print_menu() {
  keys Escape
  expect_row 8 "Cancel and return to main menu"
  keys Enter
  expect_screen "Select a Function"
  quit_kv63
}
# From the main menu: Esc highlights QUIT THIS PROGRAM and Enter chooses it;
# the program shows the text given, if any (the launcher's closing screen), and
# ends as expect_ended 0 checks.
quit_kv63() {
  keys Escape
  expect_highlight "QUIT THIS PROGRAM"
  keys Enter
  [ -z "${1:-}" ] || expect_screen "$1"
  expect_ended 0
}

# Whether the process whose id is in the file has ended (a zombie has: not
# every init reaps).
gone() {
  local stat
  stat=$(cat "/proc/$(cat "$1")/stat" 2>/dev/null) || return 0
  [[ "${stat##*) }" == [ZX]* ]]
}
