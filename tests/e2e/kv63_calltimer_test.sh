#!/usr/bin/env bash
# kv63 timing and logging calls, with kvmodem on a pseudo-terminal: a ringing
# call answered with Esc goes into the timer, whose seconds advance; NOTE takes
# two lines; LOG writes KORVA.LOG with its heading. "LOG THIS CALL" on the
# selected entry times a second call, which adds only its entry.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
printf '0,0,1,0,0,0,0,0,0,0\r\n"ATE1Q0V1X6"\r\n' >"$work/dir/KORVA.CFG"
for _ in $(seq 19); do printf '""\r\n' >>"$work/dir/KORVA.CFG"; done

# The elapsed time the timer shows, in seconds; and a wait until it reaches $1.
elapsed() { row 24 | grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2}' | awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }'; }
reached() { local e; e=$(elapsed); [ -n "$e" ] && [ "$e" -ge "$1" ]; }
expect_elapsed() { eventually reached "$1" || fail "the elapsed time stayed at '$(row 24)'"; }

start_modem --delay-scale 0.3
start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
expect_highlight "SELECT A NUMBER"

# Smith, Harriet, 555-0100: the far end rings; Esc says the call is answered.
choose "SELECT A NUMBER"
expect_screen "DIRECTORY = SAMPLE"
for _ in $(seq 9); do keys Down; done
keys Enter Escape
expect_highlight "DIAL SELECTED NUMBER"
keys Enter
timeout=20 expect_screen "RINGING! Pick up phone & press a key"
keys Escape
expect_screen "TIMING CALL  ESC or MOUSE BUTTON to STOP"
expect_screen "Name:  Smith, Harriet"
expect_row 24 "Elapsed:          00:00:0"
expect_elapsed 1
expect_elapsed 3
keys Enter                       # Enter does not stop the timing
expect_elapsed 4
expect_gone "BEEP CONTINUE CALENDAR"

keys Escape
expect_row 7 "BEEP CONTINUE CALENDAR NOTE STOP-TIMING LOG QUIT"
expect_row 9 "Timer is ON"
keys N Enter
expect_screen "NOTE TO BE ENTERED INTO LOG FILE"
keys -l "Wants the quote by Friday"
keys Enter
keys -l "Call back after 3 pm"
keys Escape
expect_screen "TIMING CALL  ESC or MOUSE BUTTON to STOP"
before=$(elapsed)
expect_elapsed $((before + 1))   # timing goes on after the notes
keys Escape
expect_row 7 "BEEP CONTINUE"
elapsed=$(row 24 | grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2}')
keys L Enter
expect_highlight "DIAL SELECTED NUMBER"

log=$work/dir/KORVA.LOG
[ -f "$log" ] || fail "no KORVA.LOG"
heading=$(printf '%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$(printf '=%.0s' $(seq 80))" \
  "                                   KORVA LOG" "$(printf '=%.0s' $(seq 80))" \
  "DATE       TIME     LENGTH    CALLED" "$(printf -- '-%.0s' $(seq 80))")
head -c ${#heading} "$log" | cmp -s - <(printf '%s' "$heading") || fail "the heading is not as it should be"
entry_re='^[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} '"$elapsed"'  Smith, Harriet   555-0100'$'\r''$'
sed -n 6p "$log" | grep -qE "$entry_re" || fail "entry line: $(sed -n 6p "$log" | od -c | head -3)"
[ "$(sed -n 7p "$log")" = $'     Wants the quote by Friday\r' ] || fail "note line 1: $(sed -n 7p "$log")"
[ "$(sed -n 8p "$log")" = $'     Call back after 3 pm\r' ] || fail "note line 2: $(sed -n 8p "$log")"
[ "$(wc -l <"$log")" = 8 ] || fail "the log has $(wc -l <"$log") lines, not 8"

# LOG THIS CALL for the same entry: timed without dialing, and logged alone.
choose "LOG THIS CALL"
expect_screen "TIMING CALL  ESC or MOUSE BUTTON to STOP"
expect_row 24 "Elapsed:          00:00:0"
expect_elapsed 1
keys Escape
expect_row 7 "BEEP CONTINUE"
keys L Enter
expect_highlight "DIAL SELECTED NUMBER"
[ "$(wc -l <"$log")" = 9 ] || fail "the second call added $(($(wc -l <"$log") - 8)) lines, not 1"
[ "$(grep -c 'KORVA LOG' "$log")" = 1 ] || fail "the heading was written again"
sed -n 9p "$log" | grep -qE ' 00:00:[0-9]{2}  Smith, Harriet   555-0100'$'\r''$' || fail "second entry: $(sed -n 9p "$log")"

quit_kv63
finish
