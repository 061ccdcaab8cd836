#!/usr/bin/env bash
# kv63's setup screen against kvmodem: the information screen and back, SAVE
# AND EXIT with the modem string unchanged sends nothing to the modem, a
# changed one is sent once (after ATZ) and saved in KORVA.CFG, EXIT (NO SAVE)
# leaves the file as it was.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
cfg="$work/dir/KORVA.CFG"
printf '0,0,1,0,0,0,0,0,0,0\r\n"ATE1Q0V1X6"\r\n' >"$cfg"
for _ in $(seq 19); do printf '""\r\n' >>"$cfg"; done

sent() { grep -c -- "< $1\$" "$work/modem.log" || true; }
open_setup() {
  choose "PROGRAM SETUP AND INFO"
  expect_screen "[    PROGRAM SETUP]"
}
cfg_line() { sed -n "${1}p" "$cfg" | tr -d '\r'; }

start_modem --delay-scale 0.3
start_kv63 /STANDALONE SAMPLE
timeout=15 expect_highlight "SELECT A NUMBER"
[ "$(sent ATE1Q0V1X6)" = 1 ] || fail "the initialisation string went $(sent ATE1Q0V1X6) times at start"

open_setup
expect_row 14 "MODEM INIT     │ATE1Q0V1X6 "
choose "PROGRAM INFO"
expect_screen "KORVA revision 6.3, a telephone dialing program."
expect_screen "KORVA_COM1"
expect_screen "Press any key or mouse button to continue"
keys x
expect_screen "[    PROGRAM SETUP]"
choose "SAVE AND EXIT"  # the modem string as it was
expect_highlight "SELECT A NUMBER"
[ "$(cfg_line 2)" = '"ATE1Q0V1X6"' ] || fail "KORVA.CFG line 2 is $(cfg_line 2)"

open_setup
choose "MODEM INIT"
expect_screen "Edit modem init. string.  ESC for default, ENTER when done"
keys End "&c1" Enter
expect_row 14 "ATE1Q0V1X6&C1"
choose "SAVE AND EXIT"
timeout=15 expect_highlight "SELECT A NUMBER"
has_new_init() { [ "$(sent 'ATE1Q0V1X6&C1')" = 1 ]; }
eventually has_new_init || fail "the changed string went $(sent 'ATE1Q0V1X6&C1') times"
[ "$(sent ATZ)" = 1 ] || fail "ATZ went $(sent ATZ) times: only the changed string resets the modem"
[ "$(sent ATE1Q0V1X6)" = 1 ] || fail "the old string went again"
[ "$(cfg_line 2)" = '"ATE1Q0V1X6&C1"' ] || fail "KORVA.CFG line 2 is $(cfg_line 2)"

cp "$cfg" "$work/cfg.saved"
open_setup
choose "DIAL TYPE"
expect_row 13 "TONE"
choose "EXIT (NO SAVE)"
expect_highlight "SELECT A NUMBER"
cmp -s "$cfg" "$work/cfg.saved" || fail "EXIT (NO SAVE) changed KORVA.CFG"
[ "$(sent ATZ)" = 1 ] || fail "leaving without saving reached the modem"

quit_kv63
finish
