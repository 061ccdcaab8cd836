#!/usr/bin/env bash
# The launcher's title screens on a real terminal: keys typed in a burst during
# the timed show (letters and Alt keys leave it running, Esc behind letters
# ends it at once), and a terminal too small at the start (the notice, and the
# title screens once it is large enough, or kv63 at once on Esc).
source "$(dirname "$0")/lib.sh"

has_file() { [ -s "$1" ]; }

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
printf '0,0,1,0,0,0,0,0,0,0\r\n' >"$work/dir/KORVA.CFG"

title_text="Esc or a mouse click skips the title screens"
menu_text="Select a Function"

# The timed show under way: the second title screen has come and gone (the
# first spiral of the show blanks it).
start_show() {
  program=$bin/korva start_kv63 SAMPLE
  expect_screen "RING"
  expect_gone "$title_text"
}
leave_kv63() {
  timeout=15 quit_kv63
}

# Letters and Alt keys in one burst are read at once and ignored: the show
# runs on to its last part, a blank screen and then a title screen again.
# Read one a second, as before, one would still be waiting when the show looks
# for a key, and the show would end there; an Alt key taken for Esc would
# end it at once.
start_show
keys abcdefghij M-x klmnopqrst M-q
expect_screen "$title_text"
expect_gone "$title_text"
expect_screen "$title_text"
timeout=20 expect_screen "$menu_text"
leave_kv63

# Esc behind twelve letters ends the show at the wait's next look: kv63 starts
# after the hand-over's spiral (about a second), where reading a key a second
# took eleven seconds more or ran the show to its end. The bound leaves room
# for a loaded machine.
exe_is() { [ "$(readlink "/proc/$(cat "$work/pid")/exe")" = "$1" ]; }
start_show
started=$EPOCHREALTIME
keys abcdefghijkl Escape
timeout=20 eventually exe_is "$bin/kv63" || fail "Esc behind letters did not end the show"
took=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')
awk -v t="$took" 'BEGIN { exit !(t < 5) }' || fail "Esc behind letters took $took s to end the show"
timeout=15 expect_screen "$menu_text"
leave_kv63

# A terminal too small when the launcher starts. The launcher is started
# through a script that waits until the pane has been made small.
cat >"$work/later.sh" <<EOF
#!/bin/sh
while [ ! -e "$work/small" ]; do sleep 0.02; done
exec "$bin/korva" "\$@"
EOF
chmod +x "$work/later.sh"
start_small() {
  rm -f "$work/small"
  program=$work/later.sh start_kv63 "$@"
  # Once the wrapper has noted the terminal's settings, its size among them.
  eventually has_file "$work/stty.before" || fail "the wrapper did not start"
  tm resize-window -t kv -x 70 -y 20
  touch "$work/small"
  expect_screen "Please enlarge the terminal to 80 x 25"
}

# Large enough again: the title screens, from their start.
start_small /FAST SAMPLE
tm resize-window -t kv -x 80 -y 25
expect_screen "$title_text"
timeout=15 expect_screen "$menu_text"
leave_kv63

# Esc while the notice shows: kv63 at once (the whole show takes 19 s), which
# shows the notice itself until the terminal is large enough.
start_small SAMPLE
keys Escape
timeout=12 eventually exe_is "$bin/kv63" || fail "Esc on the notice did not go on to kv63"
expect_screen "Please enlarge the terminal to 80 x 25"
tm resize-window -t kv -x 80 -y 25
timeout=15 expect_screen "$menu_text"
leave_kv63

finish
