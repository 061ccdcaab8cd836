#!/usr/bin/env bash
# Printing from kv63 on a real terminal: KORVA_PRINTER as a file (appended, the
# exact ESC/P bytes; the call log on the screen meanwhile), as a command that
# records its input and its words (one run per listing, its own output kept off
# the screen), a slow command (the printing window stays up while it works),
# a failing one ("PRINTER ERROR", and the program goes on), a slow one aborted
# (it and what it started end), one that writes to the terminal (the screen
# drawn again whole), a device that is not there (never made), and ending
# signals while a command runs (it ends with kv63).
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"

# kv63 with KORVA_PRINTER set to $1, the short listing started.
start_short_listing() {
  env_extra="KORVA_PRINTER='$1'" start_kv63 /STANDALONE SAMPLE
  timeout=15 expect_screen "Select a Function"
  open_print_menu
  choose_word DIRECTORY_SHORT
}
ends_with_reset() { [ -s "$1" ] && tail -c 4 "$1" | cmp -s - <(printf '\x1b@\r\n'); }
runs_are() { [ "$(cat "$work/runs" 2>/dev/null | wc -l)" = "$1" ]; }

# --- A file, appended to -----------------------------------------------------
printf 'kept\n' >"$work/lp.out"
env_extra="KORVA_PRINTER='$work/lp.out'" start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
open_print_menu
keys Enter # DIRECTORY_LONG
eventually ends_with_reset "$work/lp.out" || fail "the long listing never reached the file"
head -c 12 "$work/lp.out" | cmp -s - <(printf 'kept\n\x1b@\r\n\x0f\r\n') ||
  fail "the file does not start with what it held, the reset and condensed print"
grep -qaF "K O R V A    D I R E C T O R Y" "$work/lp.out" || fail "no heading in the listing"
grep -qaF "Adams Plumbing" "$work/lp.out" || fail "no entry in the listing"
expect_gone "Printing....press any key or button to abort"

# The call log on the screen, from KORVA.LOG beside the directory.
{
  printf '%s\r\n' "$(printf '=%.0s' {1..80})" "                                   KORVA LOG" \
    "$(printf '=%.0s' {1..80})" "DATE       TIME     LENGTH    CALLED" "$(printf -- '-%.0s' {1..80})" \
    "01-02-1991 09:15:00 00:02:30  Adams Plumbing   555-0101" "     leaking tap"
} >"$work/dir/KORVA.LOG"
keys L Enter
expect_screen "Highlight your selection & press ENTER or click on selection with mouse"
keys Enter # GO, to the screen
expect_row 2 "K O R V A    L O G"
expect_row 5 "01-02-1991 09:15:00 00:02:30  Adams Plumbing   555-0101"
expect_row 6 "     leaking tap"
expect_row 25 "Press any key or button to continue"
keys Space
expect_screen "CANCEL  DIRECTORY_LONG"
quit_from_print_menu

# --- A command: one run per listing, with its words --------------------------
cat >"$work/rec.sh" <<SCRIPT
#!/bin/sh
echo "\$@" >>"$work/args"
cat >>"$work/spool"
echo run >>"$work/runs"
echo "request id is office-1 (1 file(s))"
SCRIPT
chmod +x "$work/rec.sh"
env_extra="KORVA_PRINTER='|$work/rec.sh -o raw'" start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
open_print_menu
keys Enter # DIRECTORY_LONG
eventually runs_are 1 || fail "the long listing did not run the command once"
expect_gone "Printing....press any key or button to abort"
choose_word DIRECTORY_SHORT
eventually runs_are 2 || fail "the short listing did not run the command once more"
[ "$(cat "$work/args")" = $'-o raw\n-o raw' ] || fail "the command's words were '$(cat "$work/args")'"
grep -qaF "Adams Plumbing" "$work/spool" || fail "the command did not get the listing"
if grep -qaF "request id" "$work/out.log"; then fail "the command's output reached the terminal"; fi
expect_gone "Printing....press any key or button to abort"
quit_from_print_menu

# --- A slow command: the printing window is up while it works -----------------
start_short_listing "|sleep 3; cat >$work/slow"
expect_screen "Printing....press any key or button to abort"
timeout=15 expect_gone "Printing....press any key or button to abort"
[ -s "$work/slow" ] || fail "the slow command got nothing"
quit_from_print_menu

# --- A failing command: PRINTER ERROR, and the program goes on -----------------
env_extra="KORVA_PRINTER='|exit 1'" start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
open_print_menu
keys Enter
expect_screen "PRINTER ERROR"
expect_screen "CANCEL  DIRECTORY_LONG"
quit_from_print_menu

# --- A slow command aborted while it finishes: it and what it started end -----
rm -f "$work/cmd.pid" "$work/bg.pid"
start_short_listing "|echo \$\$ >$work/cmd.pid; sleep 300 & echo \$! >$work/bg.pid; cat >/dev/null; wait"
eventually test -s "$work/bg.pid" || fail "the slow command did not start"
expect_screen "Printing....press any key or button to abort"
keys x
expect_screen "Printing canceled"
expect_screen "CANCEL  DIRECTORY_LONG"
eventually gone "$work/cmd.pid" || fail "the aborted command still runs"
eventually gone "$work/bg.pid" || fail "what the aborted command started still runs"
if grep -qaF "PRINTER ERROR" "$work/out.log"; then fail "an abort showed PRINTER ERROR"; fi
quit_from_print_menu

# --- A command that writes to the terminal: the screen is drawn again whole ---
start_short_listing '|cat >/dev/null; printf "Password for root on localhost? " >/dev/tty'
eventually grep -qaF "Password for root" "$work/out.log" || fail "the command wrote nothing"
expect_screen "CANCEL  DIRECTORY_LONG"
expect_gone "Password for root"
quit_from_print_menu

# --- A device that is not there (an unplugged printer): PRINTER ERROR, nothing made
missing="/dev/korva-no-such-lp-$$"
env_extra="KORVA_PRINTER=$missing" start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
open_print_menu
keys Enter
expect_screen "PRINTER ERROR"
expect_screen "CANCEL  DIRECTORY_LONG"
[ ! -e "$missing" ] || { fail "the printer path $missing was made"; rm -f "$missing"; }
quit_from_print_menu

# --- An ending signal while a printer command runs: the command ends too ---------
for sig in TERM HUP INT; do
  rm -f "$work/cmd.pid"
  start_short_listing "|echo \$\$ >$work/cmd.pid; trap \"\" TERM HUP INT QUIT; cat >/dev/null; sleep 300"
  eventually test -s "$work/cmd.pid" || fail "$sig: the printer command did not start"
  expect_screen "Printing....press any key or button to abort"
  kill -"$sig" "$(cat "$work/pid")"
  expect_ended $((128 + $(kill -l "$sig")))
  eventually gone "$work/cmd.pid" || fail "$sig: the printer command outlived kv63"
done

finish
