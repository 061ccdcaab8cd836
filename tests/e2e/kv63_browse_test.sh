#!/usr/bin/env bash
# kv63 on a real terminal: the refusal without the launcher, start-up on the
# sample directory, the main menu and the name list by keys and by mouse, a
# name holding control bytes, and quitting, a fatal end and SIGTERM leaving the
# terminal as it was.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"

# Without the launcher and without the private switch: one line, on the normal screen.
start_kv63 SAMPLE
expect_ended 1
expect_screen "Can be executed from KORVA only"

start_kv63 /STANDALONE SAMPLE
expect_screen "No configuration file found on path"
timeout=15 expect_screen "Select a Function"
expect_screen "No modem connected..Program can be used as a phone directory only"
expect_highlight "SELECT A NUMBER"
expect_row 3 "KORVA POPUP TELEPHONE DIALER   Ver. 6.3"

# The name list, in name order whatever the case of the names.
keys Enter
expect_screen "DIRECTORY = SAMPLE"
expect_row 11 "Adams Plumbing"
expect_row 15 "jones, peter"
keys Down Down Down Enter
expect_screen "Name:  Garage Fernandes"
expect_screen "Phone: 555-0186"
keys Escape
expect_gone "DIRECTORY = SAMPLE"
expect_screen "Name:  Garage Fernandes"

# By mouse: a click moves the highlight, a second click chooses. The list
# drops presses that come before it shows where the first one moved it.
keys Enter
expect_screen "DIRECTORY = SAMPLE"
click 5 13
expect_list_highlight "Chen, Wei"
click 5 13
expect_screen "Name:  Chen, Wei"
# The list is offered again on the next row; presses made before it opened
# were dropped, so the right button waits for it.
expect_list_highlight "Garage Fernandes"
mouse 2 5 13            # the right button leaves the list
mouse 3 5 13
expect_gone "DIRECTORY = SAMPLE"

# Esc in the menu highlights QUIT THIS PROGRAM; choosing it ends the program.
quit_kv63

# A name holding ESC, BEL and a CSI sequence shows as glyphs; none of its bytes
# reaches the terminal as a control.
python3 - "$work/dir/CTRL.DIR" <<'PY'
import sys
def field(s): return s.encode('latin-1')[:32].ljust(32, b' ')
head = field("KORVA60 DIRECTORY") + field("For ID purposes only") + field("Do not change or delete") + b' ' * 98
entry = field("Bell\x07Esc\x1b[2J\x9b31m") + field("") * 3 + field("555-0100") + field("") + b'\0\0'
entry2 = field("Other") + field("") * 3 + field("555-0101") + field("") + b'\0\0'
open(sys.argv[1], "wb").write(head + entry + entry2)
PY
start_kv63 /STANDALONE CTRL
timeout=15 expect_screen "Select a Function"
keys Enter
expect_screen "Bell•Esc←[2J¢31m"
if grep -qaF $'\x07' "$work/out.log"; then fail "a BEL byte reached the terminal"; fi
if grep -qaF $'\e[2J' "$work/out.log"; then fail "the entry's escape sequence reached the terminal"; fi

# SIGTERM gives the terminal back.
kill -TERM "$(cat "$work/pid")"
eventually has_status || fail "SIGTERM did not end the program"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal settings changed after SIGTERM"

finish
