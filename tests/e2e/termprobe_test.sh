#!/usr/bin/env bash
# End-to-end check of the Linux platform on a real terminal: termprobe runs in
# tmux at 80 x 25 (TERM=tmux-256color) and the screen is read back with
# capture-pane. Covers glyphs for control codes, colours and blink, keys, X10
# mouse reports (clicks, the right button, motion), the notice on a terminal
# that is too small and the redraw after it, the hand-over to another program,
# and that the terminal's settings are as before after quitting, after a fatal
# error, after SIGTERM and the other ending and crash signals, and that SIGPIPE
# is ignored.
#
# Usage: termprobe_test.sh BIN_DIR   (the directory holding termprobe)
set -euo pipefail

bin=${1:?usage: termprobe_test.sh BIN_DIR}
probe=$(cd "$bin" && pwd)/termprobe
[ -x "$probe" ] || { echo "no termprobe in $bin" >&2; exit 1; }

source "$(dirname "$0")/tmux.sh"

ESC=$'\e'

screen() { tm capture-pane -p -S - -t probe; }
shows() { screen | grep -qF -- "$1"; }
expect_screen() { eventually shows "$1" || fail "screen never showed: $1"; }
row() { tm capture-pane -p -t probe | sed -n "${1}p"; }
row_is() { [ "$(row "$1")" = "$2" ]; }
row_matches() { [[ $(row "$1") =~ $2 ]]; }
expect_row() { eventually row_is "$1" "$2" || fail "row $1 is '$(row "$1")', not '$2'"; }
has_file() { [ -s "$1" ]; }

# Starts termprobe in a fresh 80 x 25 pane through the shared wrapper, with
# the environment settings given.
start() {
  start_wrapped probe "$work" "KORVA_LAUNCHFLAG=-1 $*" "$probe" A 'B C'
  expect_screen "GLYPHS:"
}

expect_ended() {
  local status=$1
  eventually has_file "$work/stty.after" || { fail "the probe did not end"; return; }
  [ "$(cat "$work/status")" = "status $status" ] || fail "ended with $(cat "$work/status"), not $status"
  diff -u "$work/stty.before" "$work/stty.after" >&2 || fail "terminal settings changed"
  local log
  log=$(cat "$work/out.log")
  [[ $log == *"${ESC}[?1049l"* ]] || fail "the alternate screen was not left"
  [[ $log == *"${ESC}[?1003l"* ]] || fail "mouse motion reports were not turned off"
}

send_hex() { tm send-keys -t probe -H "$@"; }
# X10 mouse reports, sent in one write: ESC [ M, then button, column and row,
# each plus 32, for every three numbers given.
mouse() {
  local bytes=()
  while [ $# -ge 3 ]; do
    bytes+=(1b 5b 4d "$(printf %x $((32 + $1)))" "$(printf %x $((32 + $2)))" "$(printf %x $((32 + $3)))")
    shift 3
  done
  send_hex "${bytes[@]}"
}

# --- Drawing -------------------------------------------------------------
start
expect_row 1 "GLYPHS: ☺←• ⌂♪◙○█"
expect_row 6 "FLAG -1"
colours=$(tm capture-pane -p -e -t probe | sed -n 2p)
sgr="(${ESC}\\[[0-9;]*m)*"
[[ $colours =~ ${ESC}\[31m${sgr}RED ]] || fail "red (PC 4) is not ANSI red: $colours"
[[ $colours =~ ${ESC}\[(97m${ESC}\[44|44m${ESC}\[97)m${sgr}WHITE-ON-BLUE ]] ||
  fail "bright white on blue (PC 1F) is not ANSI 97 on 44: $colours"
[[ $colours =~ ${ESC}\[(5m${ESC}\[93|93m${ESC}\[5)m${sgr}BLINK ]] ||
  fail "blinking yellow (PC 8E) is not blinking ANSI 93: $colours"
[[ $(row 25) == *Z ]] || fail "the last cell of the screen is not drawn"
expect_row 5 "MOUSE YES COLOUR YES"
log=$(cat "$work/out.log")
[[ $log == *"${ESC}[?1003h"* ]] || fail "mouse motion reports were not turned on"
[[ $log != *$'\x01'* && $log != *$'\x07'* ]] || fail "a control code of the model reached the terminal"

# --- Keys ----------------------------------------------------------------
key_case() {
  local expected=$1
  shift
  tm send-keys -t probe "$@"
  expect_row 3 "KEY $expected"
}
key_case -72 Up
key_case -59 F1
key_case -68 F10
key_case -15 BTab
key_case -83 DC
key_case 8 BSpace
key_case 13 Enter
key_case 27 Escape
key_case 130 -l "é"
# A sequence the terminal description does not know (Ctrl-Alt-Up) is dropped
# whole: none of its characters shows up as a key, only the "z" after it.
seen=$(row 7)
send_hex 1b 5b 31 3b 37 41 7a
expect_row 3 "KEY 122"
expect_row 7 "KEYS $((${seen#KEYS } + 1))"

# --- Mouse ---------------------------------------------------------------
# A quick click: press and release arrive together.
mouse 0 10 5 3 10 5
expect_row 4 "PTR 5,10 DOWN 00 PRESSES 1,0"
mouse 2 16 16
expect_row 4 "PTR 16,16 DOWN 01 PRESSES 1,1"
mouse 3 16 16
expect_row 4 "PTR 16,16 DOWN 00 PRESSES 1,1"
mouse 35 20 7
expect_row 4 "PTR 7,20 DOWN 00 PRESSES 1,1"
mouse 35 100 3
expect_row 4 "PTR 3,80 DOWN 00 PRESSES 1,1"

# --- Cursor shape --------------------------------------------------------
tm send-keys -t probe i
eventually grep -qF "${ESC}[1 q" "$work/out.log" || fail "no block cursor for insert mode"

# --- A terminal too small, and large enough again -------------------------
tm resize-window -t probe -x 70 -y 20
expect_screen "Please enlarge the terminal to 80 x 25"
tm resize-window -t probe -x 30 -y 8
expect_screen "(now 30 x 8)"
shows "Please enlarge the terminal to" && shows "80 x 25" || fail "the notice does not fit 30 x 8"
tm send-keys -t probe Down
# Once the notice shows the next size, the Down sent before it has been read
# while the terminal was too small.
tm resize-window -t probe -x 72 -y 21
expect_screen "(now 72 x 21)"
tm resize-window -t probe -x 80 -y 25
expect_row 1 "GLYPHS: ☺←• ⌂♪◙○█"
expect_row 3 "KEY 105"
shows "Please enlarge" && fail "the notice stayed after the terminal grew"

# --- Hand-over ------------------------------------------------------------
# A program that is not there: the terminal is not given back meanwhile.
before=$(stat -c %s "$work/out.log")
tm send-keys -t probe m
expect_row 6 "EXEC 53"
expect_row 1 "GLYPHS: ☺←• ⌂♪◙○█"
tail -c +$((before + 1)) "$work/out.log" | grep -qF "${ESC}[?1049l" &&
  fail "the terminal was given back for a missing program"

# --- Quitting ---------------------------------------------------------------
tm send-keys -t probe q
expect_ended 0
expect_screen "termprobe: done"
expect_screen "☺ bye"

# --- A fatal error ----------------------------------------------------------
start
tm send-keys -t probe f
expect_ended 1
grep -qxF "KORVA error 57: Device I/O error" "$work/stderr" || fail "fatal report: $(cat "$work/stderr")"

# --- SIGTERM ----------------------------------------------------------------
start
kill -TERM "$(cat "$work/pid")"
expect_ended 143

# --- Every other ending signal, and the crash signals ------------------------
# Each gives the terminal back and ends with the signal's own status.
for sig in QUIT USR1 USR2 ALRM SEGV BUS FPE ILL ABRT; do
  start
  kill -"$sig" "$(cat "$work/pid")"
  expect_ended $((128 + $(kill -l "$sig")))
done

# --- SIGPIPE is ignored -----------------------------------------------------
start
kill -PIPE "$(cat "$work/pid")"
tm send-keys -t probe Up
expect_row 3 "KEY -72"
[ ! -s "$work/status" ] || fail "SIGPIPE ended the probe"
tm send-keys -t probe q
expect_ended 0

# --- Starting another program in its place, and a start that fails ----------
cat >"$work/target.sh" <<EOF
#!/bin/sh
{ echo "flag \$KORVA_LAUNCHFLAG"; echo "name \$0"; for a in "\$@"; do echo "arg \$a"; done; } >"$work/target.out"
stty -a >"$work/stty.target"
EOF
chmod +x "$work/target.sh"
printf 'not a program\n' >"$work/bad"
chmod +x "$work/bad"
start "TERMPROBE_EXEC=$work/target.sh TERMPROBE_BADEXEC=$work/bad"
tm send-keys -t probe b
eventually row_matches 6 "^EXEC [1-9][0-9]*$" || fail "no error for a file that cannot start: $(row 6)"
expect_row 1 "GLYPHS: ☺←• ⌂♪◙○█"
tm send-keys -t probe Up
expect_row 3 "KEY -72"
tm send-keys -t probe e
eventually has_file "$work/stty.after" || fail "the started program did not end"
printf 'flag 5\nname %s\narg A\narg B C\n' "$work/target.sh" | diff -u - "$work/target.out" >&2 ||
  fail "the started program did not get the flag and the command line"
diff -u "$work/stty.before" "$work/stty.target" >&2 || fail "the terminal was not given back before the start"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "termprobe: all checks passed"
