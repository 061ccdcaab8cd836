#!/usr/bin/env bash
# kv63 without a directory file: an empty directory leads to the other options,
# where a new file is typed and created; a file is picked from the list; the
# path is changed.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
start_kv63 /STANDALONE
timeout=15 expect_screen "No directory files found or bad path"
timeout=15 expect_screen "Enter a new directory name"
expect_screen "Quit ... return to DOS"
keys Enter
expect_screen "Directory file name:"
keys -l "friends"
keys Enter
expect_screen "Yes - Create a new directory file"
keys Up Enter
expect_screen "Creating a new file: FRIENDS.DIR"
timeout=15 expect_screen "Select a Function"
expect_highlight "UPDATE THE DIRECTORY"
[ "$(head -c 17 "$work/dir/FRIENDS.DIR")" = "KORVA60 DIRECTORY" ] || fail "FRIENDS.DIR has no header"
[ "$(stat -c %s "$work/dir/FRIENDS.DIR")" = 194 ] || fail "FRIENDS.DIR is not one record long"

# GET NEW DIRECTORY: the list of files; the sample is picked from it.
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
choose "GET NEW DIRECTORY"
expect_screen "*.DIR"
expect_screen " SAMPLE.DIR"
# Whichever order the directory gives, the sample's row is clicked: a click
# on the highlighted row chooses it, a click on another row moves the
# highlight there, and the second click waits until the list shows that (the
# list drops presses that come before it).
r=$(screen | grep -n " SAMPLE.DIR" | head -1 | cut -d: -f1)
sample_highlighted() { colours | grep -F $'\e[34m\e[47m' | grep -q " SAMPLE.DIR"; }
if ! sample_highlighted; then
  click 42 "$r"
  eventually sample_highlighted || fail "the click did not move the highlight to the sample"
fi
click 42 "$r"
timeout=15 expect_screen "Select a Function"
expect_highlight "SELECT A NUMBER"
keys Enter
expect_screen "DIRECTORY = SAMPLE"
keys Escape

# Another path: its files are listed.
mkdir -p "$work/dir/lists"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/lists/WORK.DIR"
expect_highlight "SELECT A NUMBER"
choose "GET NEW DIRECTORY"
expect_screen " SAMPLE.DIR"
keys Escape
choose "Specify drive/path for directory files"
expect_screen "Present path:"
keys -l "lists"
keys Enter
expect_screen "LISTS/*.DIR"
expect_screen " WORK.DIR"
keys Enter
timeout=15 expect_screen "Select a Function"
keys Enter
expect_screen "DIRECTORY = WORK"
keys Escape
# The menu is back only after the modem message's pause, which an Esc would
# cut short instead.
expect_highlight "SELECT A NUMBER"
quit_kv63
finish
