#!/usr/bin/env bash
# kv63 on a real terminal while other programs and the system change things
# under it. Settings longer than their screens are sent to the modem, dialed
# and saved back whole. Records another program adds to the open directory
# file, and a copy of it renamed over it (as editors and sync tools do), are
# kept: the entry being added is offered again and saved after them, and the
# lock moves to the new file. A log entry past the file-size limit (prlimit)
# is refused and taken back, kv63 goes on, and the next entry lands whole.
source "$(dirname "$0")/lib.sh"

# dir_file new|append FILE NAME:PHONE...; dir_file names FILE
dir_file() {
  python3 - "$@" <<'PY'
import sys
op, path, *entries = sys.argv[1:]
def field(s): return s.encode('latin-1')[:32].ljust(32, b' ')
def record(e):
    name, _, phone = e.partition(':')
    return field(name) + field('') * 3 + field(phone) + field('') + b'\0\0'
if op == 'names':
    data = open(path, 'rb').read()
    print(','.join(data[a:a + 32].decode('latin-1').rstrip() for a in range(194, len(data) - 193, 194)))
else:
    head = field('KORVA60 DIRECTORY') + field('For ID purposes only') + field('Do not change or delete')
    data = (head + b' ' * 98 if op == 'new' else b'') + b''.join(record(e) for e in entries)
    open(path, 'wb' if op == 'new' else 'ab').write(data)
PY
}
expect_names() {
  has_names() { [ "$(dir_file names "$work/dir/PHONE.DIR")" = "$1" ]; }
  eventually has_names "$1" || fail "PHONE.DIR holds '$(dir_file names "$work/dir/PHONE.DIR")', not '$1'"
}
# What the modem received, one line each.
modem_received() { sed -n 's/^.\{23\} < //p' "$work/modem.log"; }
# The editor, from its fields: SAVE, or QUIT.
save() { keys Escape; expect_screen "Make this entry permanent"; choose_word SAVE; }
quit_editor() { keys Escape; expect_screen "Make this entry permanent"; choose_word QUIT; }

mkdir -p "$work/dir"
dir_file new "$work/dir/PHONE.DIR" "Ann:A555-0102" "Bob:555-0111"
init="AT&F E1 Q0 V1 X4 &C1 &D2 S0=0 S7=60 S11=055"  # 43 characters
prefix="1-800-555-0199,,,,,,1234567,,,,#,"            # 33
{
  printf '0,0,1,1,0,0,0,0,0,0\r\n"%s"\r\n' "$init"
  printf '"Ann Example, 1 Main Street, Apartment 12"\r\n""\r\n""\r\n""\r\n'
  for _ in $(seq 5); do printf '""\r\n'; done
  printf '"%s"\r\n' "$prefix"
  for _ in $(seq 9); do printf '""\r\n'; done
} >"$work/dir/KORVA.CFG"
cp "$work/dir/KORVA.CFG" "$work/cfg.before"

start_modem --delay-scale 0.3
start_kv63 /STANDALONE PHONE
timeout=15 expect_screen "Select a Function"

# --- Settings kept as written ------------------------------------------------
grep -qxF -- "$init" <<<"$(modem_received)" || fail "the modem string was not sent whole"
choose "PROGRAM SETUP AND INFO"
expect_screen "PROGRAM SETUP"
choose "MODEM INIT"                    # left as it shows it
expect_screen "Edit modem init. string"
keys Enter
expect_screen "Highlight your selection"
choose "SAVE AND EXIT"
expect_screen "Select a Function"
cmp -s "$work/dir/KORVA.CFG" "$work/cfg.before" || fail "SAVE AND EXIT changed KORVA.CFG"
choose "EDIT PREFIXES"
expect_screen "Select a prefix to edit"
keys Enter                             # A, left as it shows it
expect_screen "EDIT SELECTED PREFIX"
keys Enter
expect_screen "Make this entry permanent"
keys Enter                             # SAVE
expect_screen "Select a Function"
cmp -s "$work/dir/KORVA.CFG" "$work/cfg.before" || fail "the prefixes' SAVE changed KORVA.CFG"

choose "SELECT A NUMBER"
expect_screen "DIRECTORY = PHONE"
keys Enter Escape                      # Ann
expect_highlight "DIAL SELECTED NUMBER"
keys Enter
timeout=20 expect_screen "RINGING! Pick up phone & press a key"
grep -qxF -- "ATDT${prefix}555-0102" <<<"$(modem_received)" || fail "prefix A was not dialed whole"
keys Escape
expect_screen "TIMING CALL"
keys Escape
expect_screen "BEEP CONTINUE CALENDAR"
keys L Enter                           # LOG
expect_highlight "DIAL SELECTED NUMBER"
[ -s "$work/dir/KORVA.LOG" ] || fail "the call was not logged"

# --- The directory file changed behind kv63 ----------------------------------
# Records added at its end by a program that ignores the lock.
choose "UPDATE THE DIRECTORY"
expect_screen "DIRECTORY UPDATE"
keys Enter                             # Add a new entry
expect_screen "ENTER OR EDIT ENTRY - PRESS ESC"
keys -l "Cy"
keys Escape
expect_screen "Make this entry permanent"
dir_file append "$work/dir/PHONE.DIR" "Dan:555-0120" "Eve:555-0121"
keys Enter                             # SAVE: the file has changed
expect_screen "Another program changed the directory file: it has been read again"
expect_row 12 "Name:  Cy"
save
expect_names "Ann,Bob,Dan,Eve,Cy"
quit_editor
expect_screen "Select a Function"

# A copy renamed over it.
choose "UPDATE THE DIRECTORY"
expect_screen "DIRECTORY UPDATE"
keys Enter
expect_screen "ENTER OR EDIT ENTRY - PRESS ESC"
keys -l "Fay"
keys Escape
expect_screen "Make this entry permanent"
cp "$work/dir/PHONE.DIR" "$work/dir/t" && dir_file append "$work/dir/t" "Zed:555-0130" &&
  mv "$work/dir/t" "$work/dir/PHONE.DIR"
keys Enter
expect_screen "Another program changed the directory file: it has been read again"
expect_row 12 "Name:  Fay"
save
expect_names "Ann,Bob,Dan,Eve,Cy,Zed,Fay"
quit_editor
expect_screen "Select a Function"
flock -n "$work/dir/PHONE.DIR" true && fail "kv63 does not hold the new file's lock"
quit_kv63
kill "$modem_pid" 2>/dev/null || true
modem_pid=""

# --- A log entry past the file-size limit ------------------------------------
log=$work/dir/KORVA.LOG
cp "$log" "$work/log.before"
log_a_call() {
  timeout=15 expect_screen "Select a Function"
  choose "SELECT A NUMBER"
  expect_screen "DIRECTORY = PHONE"
  keys Enter Escape
  choose "LOG THIS CALL"
  expect_screen "TIMING CALL"
  keys Escape
  expect_screen "BEEP CONTINUE CALENDAR"
  keys L Enter
}
program=prlimit start_kv63 --fsize=$(($(stat -c %s "$log") + 20)) "$bin/kv63" /STANDALONE PHONE
log_a_call
expect_screen "Can not write to log file"
expect_screen "Select a Function"      # kv63 goes on
cmp -s "$log" "$work/log.before" || fail "the entry that did not fit left a part of it in the log"
quit_kv63

start_kv63 /STANDALONE PHONE
log_a_call
expect_highlight "SELECT A NUMBER"  # no modem: the menu offers the list again
quit_kv63
cmp -s <(head -c "$(stat -c %s "$work/log.before")" "$log") "$work/log.before" ||
  fail "the log before the new entry changed"
tail -c +$(($(stat -c %s "$work/log.before") + 1)) "$log" |
  grep -qE $'^[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9:]{8} [0-9:]{8}  Ann   1-800-555-0199,,,,,,1234567,,,,#,555-0102\r$' ||
  fail "the next entry is not one whole line: $(tail -c 120 "$log" | od -c | tail -4)"
finish
