# Shared pieces of the end-to-end tests of kv63: a private tmux server at
# 80 x 25 (TERM=tmux-256color), the program started in a scratch directory
# through a wrapper that records the terminal settings before and after and the
# program's status, and polling of capture-pane for what the screen shows.
#
# A test sources this file with the directory of the built programs as $1.

set -euo pipefail

bin=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/tmux.sh"

screen() { tm capture-pane -p -t kv; }
colours() { tm capture-pane -p -e -t kv; }
row() { screen | sed -n "${1}p"; }
shows() { screen | grep -qF -- "$1"; }
expect_screen() { eventually shows "$1" || fail "screen never showed: $1"; }
expect_gone() {
  local text=$1
  not_shown() { ! shows "$text"; }
  eventually not_shown || fail "screen still shows: $text"
}
row_has() { row "$1" | grep -qF -- "$2"; }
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

# The highlighted item of a pop-up menu (the main menu, the setup list, the
# update menu): its text in blue on light grey right after the list's frame.
menu_highlight() {
  colours | grep -oaE $'│\e\\[34m\e\\[47m[^\e]+' | head -1 | sed -E $'s/^│\e\\[34m\e\\[47m//; s/ +$//'
}
highlight_is() { [ "$(menu_highlight)" = "$1" ]; }
expect_highlight() { eventually highlight_is "$1" || fail "highlighted '$(menu_highlight)', not '$1'"; }

# Chooses the item TEXT of the pop-up menu on the screen: Down or Up from the
# highlighted item to the row that shows TEXT, then Enter once it is highlighted.
choose() {
  local text=$1 from to
  menu_offers() {
    to=$(screen | grep -nF -- "│$text" | head -1 | cut -d: -f1)
    from=$(colours | grep -naE $'│\e\\[34m\e\\[47m' | head -1 | cut -d: -f1)
    [ -n "$to" ] && [ -n "$from" ]
  }
  eventually menu_offers || { fail "no menu offers '$text'"; return; }
  while ((from < to)); do keys Down; from=$((from + 1)); done
  while ((from > to)); do keys Up; from=$((from - 1)); done
  expect_highlight "$text"
  keys Enter
}

# The row of the bar menu that offers WORD, with a word highlighted (light
# grey on blue, among blue on light grey).
bar_row() {
  local n
  for n in $(colours | grep -naF $'\e[37m\e[44m' | grep -aF $'\e[34m\e[47m' | cut -d: -f1); do
    if row "$n" | grep -qE -- "(^| )$1( |$)"; then
      echo "$n"
      return
    fi
  done
}
# The word the bar menu on row $1 highlights.
bar_highlight() { colours | sed -n "${1}p" | grep -oaE $'\e\\[37m\e\\[44m[^\e ]+' | head -1 | sed -E $'s/^\e\\[37m\e\\[44m//'; }
bar_highlight_is() { [ "$(bar_highlight "$1")" = "$2" ]; }

# Chooses WORD of the bar menu on the screen: Right or Left from the
# highlighted word, then Enter once WORD is highlighted.
choose_word() {
  local word=$1 n="" from=-1 to=-1 i current
  local -a words
  bar_offers() { n=$(bar_row "$word"); [ -n "$n" ]; }
  eventually bar_offers || { fail "no bar menu offers '$word'"; return; }
  current=$(bar_highlight "$n")
  read -ra words <<<"$(row "$n")"
  for i in "${!words[@]}"; do
    [ "${words[$i]}" != "$current" ] || from=$i
    [ "${words[$i]}" != "$word" ] || to=$i
  done
  ((from >= 0)) || { fail "no highlighted word on row $n"; return; }
  while ((from < to)); do keys Right; from=$((from + 1)); done
  while ((from > to)); do keys Left; from=$((from - 1)); done
  eventually bar_highlight_is "$n" "$word" ||
    { fail "the bar menu highlights '$(bar_highlight "$n")', not '$word'"; return; }
  keys Enter
}

# The name list's highlighted row: its text in light grey on blue.
list_highlight() {
  colours | grep -oaE $'\e\\[37m\e\\[44m[^\e]+' | head -1 | sed -E $'s/^\e\\[37m\e\\[44m//; s/ +$//'
}
list_highlight_is() { [ "$(list_highlight)" = "$1" ]; }
expect_list_highlight() {
  eventually list_highlight_is "$1" || fail "list highlights '$(list_highlight)', not '$1'"
}

keys() { tm send-keys -t kv "$@"; }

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
