#!/usr/bin/env bash
# kv63 updating a directory file on a real terminal: two entries added, one
# edited, one deleted (the file rewritten, the old one kept as the backup) and
# restored, then a search and its repeats; each step checked in the file on disk.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
python3 - "$work/dir/PHONE.DIR" <<'PY'
import sys
def field(s): return s.encode('latin-1')[:32].ljust(32, b' ')
open(sys.argv[1], "wb").write(field("KORVA60 DIRECTORY") + field("For ID purposes only")
                               + field("Do not change or delete") + b' ' * 98)
PY

# The names of the entries in a directory file, in file order, one a line.
names() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for at in range(194, len(data) - 193, 194):
    print(data[at:at + 32].decode('latin-1').rstrip())
PY
}
expect_names() {
  local file=$1 want=$2
  has_names() { [ "$(names "$work/dir/$file" | paste -sd,)" = "$want" ]; }
  eventually has_names || fail "$file holds '$(names "$work/dir/$file" | paste -sd,)', not '$want'"
}

start_kv63 /STANDALONE PHONE
timeout=15 expect_screen "Select a Function"
expect_highlight "UPDATE THE DIRECTORY"

# Add two entries in one go, then QUIT.
keys Enter
expect_screen "DIRECTORY UPDATE"
keys Enter
expect_screen "ENTER OR EDIT ENTRY - PRESS ESC"
keys -l "Ann Smith"; keys Enter; keys -l "1 High St"; keys Enter Enter Enter
keys -l "555-0101"; keys Enter; keys -l "first"; keys Escape
expect_screen "Make this entry permanent"
keys Enter
expect_names PHONE.DIR "Ann Smith"
expect_screen "ENTER OR EDIT ENTRY - PRESS ESC"
keys -l "Bob Jones"; keys Enter Enter Enter Enter; keys -l "555-0102"; keys Escape
expect_screen "Make this entry permanent"
keys Enter
expect_names PHONE.DIR "Ann Smith,Bob Jones"
keys Escape
expect_screen "Make this entry permanent"
choose_word QUIT
expect_screen "Select a Function"

# Edit Bob, picked from the name list.
choose "SELECT A NUMBER"
expect_screen "DIRECTORY = PHONE"
keys Down Enter
expect_screen "Name:  Bob Jones"
keys Escape
expect_screen "Select a Function"
choose "UPDATE THE DIRECTORY"
expect_screen "DIRECTORY UPDATE"
choose "Edit selected entry"
expect_screen "ENTER OR EDIT ENTRY - PRESS ESC"
keys End; keys -l " Jr"; keys Escape
expect_screen "Make this entry permanent"
keys Enter
expect_names PHONE.DIR "Ann Smith,Bob Jones Jr"
timeout=15 expect_screen "Select a Function"

# Find Ann and delete her: the file is rewritten, the old one is the backup.
choose "SEARCH THE DIRECTORY"
expect_screen "Search for:"
keys -l "ann"; keys Enter
expect_screen "Name:  Ann Smith"
choose "UPDATE THE DIRECTORY"
expect_screen "DIRECTORY UPDATE"
choose "Delete selected entry"
expect_screen "Delete the selected entry"
keys Enter
expect_names PHONE.DIR "Bob Jones Jr"
expect_names PHONE.BAK "Ann Smith,Bob Jones Jr"
[ ! -e "$work/dir/PHONE.\$\$\$" ] || fail "the temporary file was left behind"
timeout=15 expect_screen "Select a Function"

# Bring her back from the stack.
choose "UPDATE THE DIRECTORY"
expect_screen "DIRECTORY UPDATE"
choose "OOOPS - Restore deleted entry"
expect_screen "SELECT ENTRY TO RESTORE"
keys Enter
expect_screen "Name:  Ann Smith"
keys Escape
expect_screen "Make this entry permanent"
keys Enter
expect_names PHONE.DIR "Bob Jones Jr,Ann Smith"
timeout=15 expect_screen "Select a Function"

# A search and its repeats go through the file in its own order.
choose "SEARCH THE DIRECTORY"
expect_screen "Search for:"
keys -l "555-010"; keys Enter
expect_screen "Name:  Bob Jones Jr"
choose "REPEAT THE SEARCH"
expect_screen "Name:  Ann Smith"
choose "REPEAT THE SEARCH"
expect_screen '"555-010" NOT FOUND'
expect_screen "Name:  Ann Smith"
expect_names PHONE.DIR "Bob Jones Jr,Ann Smith"

expect_highlight "SELECT A NUMBER"  # the menu is up, past its timed messages
quit_kv63
finish
