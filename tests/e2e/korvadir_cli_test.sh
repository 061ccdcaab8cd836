#!/usr/bin/env bash
# korvadir on the command line: help and version, wrong command lines, an
# import of the project's small fixtures into a new file and onto it, list and
# both exports, a round trip of the exports, malformed input refused with its
# line and the file unchanged, and the man page.
set -euo pipefail
bin=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
source "$(dirname "$0")/tmux.sh"
screen() { true; }  # no terminal here: failures show the command's output instead
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../fixtures/korvadir"
kd="$bin/korvadir"
cd "$work"

# Runs korvadir with the given words; its status in $status, output in out/err.
run() {
  set +e
  "$kd" "$@" >out 2>err
  status=$?
  set -e
}
expect_status() { [ "$status" = "$1" ] || fail "korvadir $2: status $status, not $1 ($(cat err))"; }
expect_out() { grep -qF -- "$1" out || fail "output lacks '$1': $(head -c 400 out)"; }
expect_err() { grep -qF -- "$1" err || fail "messages lack '$1': $(cat err)"; }

run --help
expect_status 0 --help
expect_out "korvadir import FILE [--csv | --vcard] < INPUT"
run --version
expect_status 0 --version
expect_out "korvadir (KORVA) 6.3"
for words in "" "frobnicate X" "list" "export X" "export X --pdf" "list A B" "import X --vcard=4.0" \
  "list X --vdir D" "export X --vdir" "export X --vdir D --csv" "import X --vdir D --vcard"; do
  # shellcheck disable=SC2086
  run $words
  expect_status 2 "'$words'"
  expect_err "Usage: korvadir"
done

# A phone's vCards into a new file, a spreadsheet's rows onto it.
run import CONTACTS <"$fixtures/phone.vcf"
expect_status 0 "import of phone.vcf"
expect_out "3 entries imported into CONTACTS.DIR (new), which holds 3 entries"
expect_err "warning: 1 field longer than 32 characters cut to 32"
[ "$(stat -c %s CONTACTS.DIR)" = $((4 * 194)) ] || fail "CONTACTS.DIR is $(stat -c %s CONTACTS.DIR) bytes"
run import CONTACTS.DIR --csv <"$fixtures/spreadsheet.csv"
expect_status 0 "import of spreadsheet.csv"
expect_out "4 entries imported into CONTACTS.DIR, which holds 7 entries"

run list CONTACTS
expect_status 0 list
expect_out "Name:  Åkesson, Björn"
expect_out "Phone: +46-70-555-0143,12"
expect_out 'Name:  Fernandes, Garage "Top"'
expect_out "Entry 7"

# Each export, imported into a new file, gives the same records.
for format in --csv --vcard --vcard=4.0; do
  rm -f AGAIN.DIR
  "$kd" export CONTACTS "$format" >export.txt || fail "export $format"
  "$kd" import AGAIN <export.txt >/dev/null 2>err || fail "import of the $format export: $(cat err)"
  [ ! -s err ] || fail "import of the $format export warned: $(cat err)"
  cmp -s <(tail -c +195 CONTACTS.DIR) <(tail -c +195 AGAIN.DIR) ||
    fail "the $format export did not come back as the same records"
done
grep -q $'^BEGIN:VCARD\r$' export.txt || fail "vCard lines do not end in CR LF"
grep -q $'^VERSION:4.0\r$' export.txt || fail "--vcard=4.0 wrote no 4.0 cards"

# Outlook's UTF-16 export through a pipe; what had to change is told, naming
# the entry and its line.
run import UNICODE <"$fixtures/outlook-unicode.csv"
expect_status 0 "import of outlook-unicode.csv"
expect_out "1 entry imported into UNICODE.DIR (new)"
expect_err "warning: 2 characters without a code page 437 form replaced, in 1 entry: line 2 (Luczak, Zoë)"
run import NOTES <"$fixtures/linkedin.csv"
expect_err "warning: 3 lines before the header row (line 4) skipped"

# Malformed input: refused with its line, the file untouched, none made.
cp CONTACTS.DIR before.dir
printf 'Name,Phone\r\nAnn,1\r\n"Bob,2\r\n' >bad.csv
run import CONTACTS <bad.csv
expect_status 1 "import of bad.csv"
expect_err "CSV input, line 3: a quoted field begun on this line has no closing quote"
expect_err "nothing was imported; CONTACTS.DIR is as it was"
cmp -s CONTACTS.DIR before.dir || fail "a refused import changed the file"
head -4 "$fixtures/phone.vcf" >cut.vcf
run import NEWONE <cut.vcf
expect_status 1 "import of cut.vcf"
expect_err "vCard input, line 1: the card begun on this line has no END:VCARD"
expect_err "nothing was imported; NEWONE.DIR was not made"
[ ! -e NEWONE.DIR ] || fail "a refused import made a file"

# Not a directory file; a file that is not there.
printf 'just text\n' >notes.txt
run import notes.txt --csv <"$fixtures/spreadsheet.csv"
expect_status 1 "import into notes.txt"
expect_err "notes.txt is not a KORVA directory file"
cmp -s notes.txt <(printf 'just text\n') || fail "the import changed notes.txt"
run list MISSING
expect_status 1 "list MISSING"
expect_err "MISSING.DIR: File not found"

# Output that cannot be written is a failure, not a success.
if [ -w /dev/full ]; then
  set +e
  "$kd" export CONTACTS --csv >/dev/full 2>err
  status=$?
  set -e
  expect_status 1 "export to /dev/full"
fi

# A file holding control bytes: none of them reaches the output as a control.
python3 - CTRL.DIR <<'PY'
import sys
def field(b): return b[:32].ljust(32, b' ')
head = field(b"KORVA60 DIRECTORY") + field(b"") * 2 + b' ' * 98
entry = field(b"Bell\x07Esc\x1b[2J\x9b31m") + field(b"\r\n\t\x00") * 3 + field(b"555") + field(b"\x7f") + b'\0\0'
open(sys.argv[1], "wb").write(head + entry)
PY
for words in "list CTRL" "export CTRL --csv" "export CTRL --vcard"; do
  # shellcheck disable=SC2086
  "$kd" $words >ctrl.out || fail "korvadir $words"
  if tr -d '\r\n' <ctrl.out | LC_ALL=C grep -q '[[:cntrl:]]'; then
    fail "korvadir $words wrote a control byte from the file"
  fi
done
grep -q "Bell•Esc←\[2J¢31m" <("$kd" list CTRL) || fail "control bytes are not shown as their glyphs"

# The man page is there and renders without warnings.
page="$here/../../tools/korvadir/korvadir.1"
[ -s "$page" ] || fail "no man page"
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "the man page warns: $warnings"
fi
finish
