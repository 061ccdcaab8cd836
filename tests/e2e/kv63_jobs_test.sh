#!/usr/bin/env bash
# kv63 under a job-control shell in tmux: stopped from outside (SIGSTOP) and
# continued with fg, it draws its screen again whole with its terminal modes
# on; suspended (SIGTSTP, what the suspend key sends where the terminal sends
# it) it gives the terminal back first (normal screen, the shell's settings,
# cursor shown, mouse and keypad modes off), and after fg it has them all back,
# mouse motion reports included.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
printf '0,0,1,0,0,0,0,0,0,0\r\n' >"$work/dir/KORVA.CFG"

# The modes tmux holds for the pane: alternate screen, any-event mouse
# tracking (motion reported), the SGR mouse form, keypad mode.
modes() { tm display -p -t kv '#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{keypad_flag}'; }
cursor_shown() { [ "$(tm display -p -t kv '#{cursor_flag}')" = 1 ]; }
modes_are() { [ "$(modes)" = "$1" ]; }
expect_modes() { eventually modes_are "$1" || fail "terminal modes '$(modes)', not '$1' ($2)"; }
# The screen without the clock row, which moves on meanwhile.
steady() { screen | sed 3d; }
same_screen() { [ "$(steady)" = "$1" ]; }
expect_same_screen() {
  eventually same_screen "$1" || {
    fail "the screen did not come back whole ($2)"
    diff <(echo "$1") <(steady) >&2 || true
  }
}

# One run of the program under TERM=$1: the motion reports are the program's
# own under one description (xterm's), ncurses' under another (tmux's).
jobs_case() {
  local term=$1 pid before on
  echo "TERM=$term" >&2
  rm -f "$work"/stty.* "$work/pid"
  # dash: an interactive shell with job control that leaves the terminal's
  # settings as the stopped program left them (no line editor of its own).
  tm new-session -d -x 80 -y 25 -s kv \
    "cd $work/dir && env TERM=$term LANG=C.UTF-8 PS1='$ ' KORVA_SOUND=off KORVA_COM1=$work/nocom1 KORVA_COM2=$work/nocom2 dash -i"
  expect_screen '$'
  keys "stty -a >$work/stty.shell; sh -c 'echo \$\$ >$work/pid; exec $bin/kv63 /STANDALONE SAMPLE'" Enter
  expect_screen "Select a Function"
  eventually test -s "$work/pid" || fail "no process id"
  pid=$(cat "$work/pid")
  keys Down
  expect_highlight "SEARCH THE DIRECTORY"
  on=$(modes)
  [ "${on:0:3}" = "1 1" ] || fail "no alternate screen or no motion reports at start: $on"
  before=$(steady)

  # --- Stopped from outside, continued by fg ----------------------------------
  kill -STOP "$pid"
  expect_screen "Stopped"
  # The terminal is as the program set it (no echo, no line editing): the
  # shell reads the command up to a line feed.
  keys fg C-j
  expect_same_screen "$before" "after SIGSTOP and fg"
  expect_modes "$on" "after SIGSTOP and fg"
  keys Down
  expect_highlight "REPEAT THE SEARCH"
  before=$(steady)

  # --- Suspended, then fg -----------------------------------------------------
  kill -TSTP "$pid"
  expect_modes "0 0 0 0" "while suspended"
  eventually cursor_shown || fail "the cursor is hidden while suspended"
  expect_screen "Stopped"
  keys "stty -a >$work/stty.stopped" Enter
  eventually test -s "$work/stty.stopped" || fail "the shell did not run stty"
  diff -u "$work/stty.shell" "$work/stty.stopped" >&2 || fail "the shell's terminal settings were not back"
  keys fg Enter
  expect_same_screen "$before" "after SIGTSTP and fg"
  expect_modes "$on" "after SIGTSTP and fg"
  keys Up
  expect_highlight "SEARCH THE DIRECTORY"

  # --- Quitting ----------------------------------------------------------------
  keys Q Enter
  expect_screen '$'
  keys "stty -a >$work/stty.after" Enter
  eventually test -s "$work/stty.after" || fail "the shell did not run stty"
  diff -u "$work/stty.shell" "$work/stty.after" >&2 || fail "terminal settings changed"
  expect_modes "0 0 0 0" "after quitting"
  tm kill-session -t kv
}

for term in tmux-256color xterm-256color; do jobs_case "$term"; done
finish
