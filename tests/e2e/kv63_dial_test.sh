#!/usr/bin/env bash
# kv63 dialing kvmodem on a pseudo-terminal: a busy number is dialed again
# after the count-down ("Try #2"); a ringing number answered with Esc; "NO
# DIALTONE" ends without a redial; a typed number's inner ';' ends what is
# sent; a modem killed during a call leaves a phone directory.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
# Pulse dialing, a two-second redial delay, the usual initialisation string.
printf '0,0,1,0,0,2,0,0,0,0\r\n"ATE1Q0V1X6"\r\n' >"$work/dir/KORVA.CFG"
for _ in $(seq 19); do printf '""\r\n' >>"$work/dir/KORVA.CFG"; done

start_modem --delay-scale 0.3
start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
expect_screen "Make selection using cursor keys & press ENTER or use mouse"
expect_highlight "SELECT A NUMBER"
grep -q "< ATE1Q0V1X6" "$work/modem.log" || fail "the initialisation string was not sent"

# Picks the entry on row $1 of the name list and goes back to the menu.
select_row() {
  choose "SELECT A NUMBER"
  expect_screen "DIRECTORY = SAMPLE"
  local i
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys Enter Escape
  expect_highlight "DIAL SELECTED NUMBER"
}
dials() { grep -c "< ATDP$1\$" "$work/modem.log" || true; }

# Adams Plumbing, 555-0104: busy, dialed again after the count-down.
select_row 1
keys Enter
expect_screen "D I A L I N G - Try #1"
expect_screen "Modem msg: ATDP555-0104"
expect_screen "Line is busy or modem timed out"
expect_screen "Delay until re-dial:"
timeout=15 expect_screen "D I A L I N G - Try #2"
expect_screen "Line is busy or modem timed out"
expect_screen "Delay until re-dial:"
keys x                     # another key cancels the redial
expect_highlight "DIAL SELECTED NUMBER"
[ "$(dials 555-0104)" = 2 ] || fail "555-0104 dialed $(dials 555-0104) times, not twice"

# Smith, Harriet, 555-0100: the far end rings; Esc says the call is answered.
select_row 10
keys Enter
expect_screen "RINGING! Pick up phone & press a key"
keys Escape
expect_gone "D I A L I N G"
expect_screen "Name:  Smith, Harriet"
expect_screen "TIMING CALL"   # the answered call is timed; QUIT leaves it unlogged
keys Escape
expect_screen "BEEP CONTINUE CALENDAR"
keys Q Enter
expect_highlight "DIAL SELECTED NUMBER"
grep -q "call attempt stopped by the host" "$work/modem.log" || fail "no carriage return stopped the dial"

# Weather Line, 555-0108: no dial tone, and no redial.
select_row 12
keys Enter
expect_screen "No dial tone"
expect_gone "No dial tone"
timeout=15 expect_highlight "DIAL SELECTED NUMBER"
[ "$(dials 555-0108)" = 1 ] || fail "555-0108 dialed $(dials 555-0108) times"

# A typed number with a ';' inside: only the part before it is dialed, so the
# modem never runs what follows as commands (E0 would turn its echo off).
choose "NUMBER FROM KEYBOARD"
expect_screen "Enter or edit number."
keys Escape
keys -l '5554;E0'
keys Enter
expect_screen "Modem msg: ATDP5554"
expect_screen "Line is busy or modem timed out"
expect_screen "Delay until re-dial:"
keys x
expect_highlight "DIAL SELECTED NUMBER"
[ "$(dials 5554)" = 1 ] || fail "5554 dialed $(dials 5554) times, not once"
! grep -q "ATDP5554;" "$work/modem.log" || fail "the text after the ';' reached the modem"

# The modem goes away during a call: the program carries on as a directory.
select_row 10
keys Enter
expect_screen "RINGING! Pick up phone & press a key"
kill -KILL "$modem_pid"   # gone at once, as a modem unplugged
wait "$modem_pid" 2>/dev/null || true
modem_pid=""
keys x
timeout=15 expect_screen "No modem connected..Program can be used as a phone directory only"
expect_highlight "SELECT A NUMBER"
quit_kv63
finish
