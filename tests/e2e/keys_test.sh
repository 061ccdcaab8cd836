#!/usr/bin/env bash
# The editing and function keys on a real terminal, whatever terminal type the
# program is told it runs on: tmux sends its own sequences (Home as Esc [ 1 ~,
# F1 as Esc O P), which the descriptions of xterm, rxvt and the Linux console
# list otherwise or not at all. termprobe shows the code of each key read and
# how many keys it has read; kv63's name list moves on Home and End.
source "$(dirname "$0")/lib.sh"

probe() {
  start_wrapped kv "$work" "KORVA_LAUNCHFLAG=-1 TERM=$1" "$bin/termprobe"
  expect_screen "GLYPHS:"
}
key_count() { row 7 | sed 's/^KEYS //'; }
row_is() { [ "$(row "$1")" = "$2" ]; }
# Sends keys (tmux's names, or -H and bytes) and expects them to be one key,
# `code`.
key_case() {
  local code=$1 count
  shift
  count=$(key_count)
  keys "$@"
  eventually row_is 7 "KEYS $((count + 1))" || fail "$* read as $(($(key_count) - count)) keys"
  row_is 3 "KEY $code" || fail "$* read as $(row 3), not $code"
}
quit_probe() {
  keys q
  expect_ended 0
}

for term in xterm-256color rxvt-unicode tmux-256color linux vt220; do
  echo "TERM=$term"
  probe "$term"
  key_case -71 Home
  key_case -79 End
  key_case -82 IC
  key_case -83 DC
  key_case -73 PPage
  key_case -81 NPage
  for n in 1 2 3 4 5 6 7 8 9 10; do key_case $((-58 - n)) "F$n"; done
  key_case -133 F11
  key_case -134 F12
  key_case -72 Up
  # The numeric keypad, in the application mode that the terminal
  # description may ask for: digits, for a phone number.
  key_case 48 KP0
  key_case 55 KP7
  key_case 49 KP1
  key_case 13 KPEnter
  quit_probe
done

# The forms other terminals send, typed straight into the pane.
probe xterm-256color
key_case -71 -H 1b 5b 31 7e          # Esc [ 1 ~   VT220, tmux, screen
key_case -79 -H 1b 5b 34 7e          # Esc [ 4 ~
key_case -71 -H 1b 5b 37 7e          # Esc [ 7 ~   rxvt
key_case -79 -H 1b 5b 38 7e          # Esc [ 8 ~
key_case -71 -H 1b 5b 48             # Esc [ H     xterm, normal mode
key_case -79 -H 1b 5b 46             # Esc [ F
key_case -71 -H 1b 4f 48             # Esc O H     xterm, application mode
key_case -79 -H 1b 4f 46             # Esc O F
key_case -59 -H 1b 5b 31 31 7e       # Esc [ 1 1 ~ rxvt's F1
key_case -59 -H 1b 5b 5b 41          # Esc [ [ A   the Linux console's F1
# Alt and a letter is that key, not Esc and the letter.
key_case -30 M-a
key_case 27 Escape
quit_probe

# Home and End in kv63's name list, with TERM=xterm-256color under tmux.
mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
env_extra="TERM=xterm-256color" start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
keys Enter
expect_screen "DIRECTORY = SAMPLE"
expect_list_highlight "Adams Plumbing"
keys End
expect_list_highlight "Weather Line"
keys PPage              # a page of ten names up
expect_list_highlight "Brookfield Library"
keys NPage
expect_list_highlight "Weather Line"
keys Home
expect_list_highlight "Adams Plumbing"
keys Escape
expect_gone "DIRECTORY = SAMPLE"
quit_kv63

finish
