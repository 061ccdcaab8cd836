#!/usr/bin/env bash
# A phone's vCards imported with korvadir are found in kv63 and dialed from
# there: the imported names in the list in name order (code page 437 letters
# shown as the terminal's own), the entry's fields, and its number, a tel: URI
# with an extension, sent to the modem.
source "$(dirname "$0")/lib.sh"
fixtures="$(cd "$(dirname "$0")/../fixtures/korvadir" && pwd)"

mkdir -p "$work/dir"
(cd "$work/dir" && "$bin/korvadir" import CONTACTS <"$fixtures/phone.vcf" >/dev/null 2>&1) ||
  fail "korvadir could not import phone.vcf"

start_modem --delay-scale 0.3
start_kv63 /STANDALONE CONTACTS
timeout=15 expect_screen "Select a Function"
expect_highlight "SELECT A NUMBER"

keys Enter
expect_screen "DIRECTORY = CONTACTS"
expect_row 11 "Brookfield Library"
expect_row 12 "Lindqvist, Maja"
expect_row 13 "Åkesson, Björn"
keys Down Down Enter
expect_screen "Name:  Åkesson, Björn"
expect_screen "Phone: +46-70-555-0143,12"
keys Escape
expect_highlight "DIAL SELECTED NUMBER"

keys Enter
expect_screen "D I A L I N G - Try #1"
expect_screen "RINGING! Pick up phone & press a key"
grep -q "< ATD[TP]+46-70-555-0143,12\$" "$work/modem.log" || fail "the imported number was not dialed"
keys Escape
expect_gone "D I A L I N G"
expect_screen "TIMING CALL"   # the answered call is timed; QUIT leaves it unlogged
keys Escape
expect_screen "BEEP CONTINUE CALENDAR"
keys Q Enter
expect_highlight "DIAL SELECTED NUMBER"
quit_kv63
finish
