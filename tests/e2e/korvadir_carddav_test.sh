#!/usr/bin/env bash
# A directory file and a CardDAV address book through vdirsyncer, on real
# servers: Radicale started here on 127.0.0.1 (a free port, its storage in the
# scratch folder), vdirsyncer keeping a vdir in step with it on the
# configuration korvadir's man page gives. Cards put on the
# server arrive in the directory file; entries exported arrive on the server;
# an entry edited in kv63 updates its card there instead of adding one; two
# entries of one name keep a card each; nothing comes back twice.
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)

for tool in radicale vdirsyncer curl; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/deps.sh installs it)"
    exit 0
  fi
done

kd="$bin/korvadir"
mkdir -p "$work/dir" "$work/vdir" "$work/store/collection-root/ann/contacts"
cd "$work/dir"
echo '{"tag": "VADDRESSBOOK"}' >"$work/store/collection-root/ann/contacts/.Radicale.props"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/radicale.conf" <<EOF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[storage]
filesystem_folder = $work/store
[logging]
level = warning
EOF
radicale --config "$work/radicale.conf" >"$work/radicale.log" 2>&1 &
radicale_pid=$!
trap 'kill "$radicale_pid" 2>/dev/null || true; cleanup' EXIT
book="http://127.0.0.1:$port/ann/contacts/"
dav() { curl -s -u ann:secret "$@"; }
answers() { [ "$(dav -o /dev/null -w '%{http_code}' "$book")" = 200 ]; }
timeout=30 eventually answers || { fail "Radicale did not answer: $(cat "$work/radicale.log")"; finish; }

# vdirsyncer's configuration as the man page gives it, pointed at this server
# and folder; the password comes from a command, as there.
python3 - "$here/../../tools/korvadir/korvadir.1" "$work" "$book" >"$work/vdirsyncer.conf" <<'PY'
import sys
page, work, book = sys.argv[1:]
lines = open(page, encoding="utf-8").read().split("\n")
start = lines.index("[general]")
config = "\n".join(lines[start:lines.index(".fi", start)]).replace("\\-", "-")
for old, new in (("~/.local/share/vdirsyncer/status/", work + "/vdirsyncer-status/"),
                 ("~/.local/share/korva/contacts/", work + "/vdir/"),
                 ("https://dav.example.org/ann/contacts/", book),
                 ('"pass", "show", "carddav/ann"', '"echo", "secret"')):
    if old not in config:
        sys.exit("the man page's configuration no longer holds " + old)
    config = config.replace(old, new)
print(config)
PY
sync() {
  vdirsyncer -c "$work/vdirsyncer.conf" "$@" >>"$work/vdirsyncer.log" 2>&1 ||
    fail "vdirsyncer $* failed: $(tail -5 "$work/vdirsyncer.log")"
}
# Runs korvadir; its status in $status, output in out/err.
run() {
  set +e
  "$kd" "$@" >out 2>err
  status=$?
  set -e
  [ "$status" = 0 ] || fail "korvadir $* ended with $status: $(cat err)"
}
expect_out() { grep -qF -- "$1" out || fail "korvadir said '$(cat out)', not '$1'"; }
# The server's cards as "UID|FN|TEL|ADR" lines, sorted.
server_cards() {
  dav "$book" | python3 -c '
import sys
cards, card = [], {}
for line in sys.stdin.read().replace("\r\n ", "").splitlines():
    name, _, value = line.partition(":")
    name = name.split(";")[0].upper()
    if name == "BEGIN": card = {}
    elif name == "END": cards.append("|".join(card.get(k, "") for k in ("UID", "FN", "TEL", "ADR")))
    else: card.setdefault(name, value)
print("\n".join(sorted(cards)))'
}
card_count() { server_cards | grep -c . || true; }

sync discover korva_contacts
sync sync

# Cards made on the phone reach the server; after a sync they come in.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-1\r\nN:Phone;Nora;;;\r\nFN:Nora Phone\r\nTEL;TYPE=CELL:555-0199\r\nEND:VCARD\r\n' \
  | dav -X PUT -H 'Content-Type: text/vcard' --data-binary @- "${book}phone-1.vcf" >/dev/null
printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nUID:phone-2\r\nN:Le\xcc\x81vesque;Rene\xcc\x81;;;\r\nFN:Rene\xcc\x81 Le\xcc\x81vesque\r\nTEL;VALUE=uri:tel:555-0198\r\nEND:VCARD\r\n' \
  | dav -X PUT -H 'Content-Type: text/vcard' --data-binary @- "${book}phone-2.vcf" >/dev/null
sync sync
run import FRIENDS --vdir "$work/vdir"
expect_out "2 entries imported into FRIENDS.DIR (new), which holds 2 entries"
run list FRIENDS
expect_out "Name:  Phone, Nora"
expect_out "Name:  Lévesque, René"

# Two entries of one name, exported: each its own card on the server; the
# entries that came from the phone's cards are not sent back as new ones.
printf 'Name,Address 1,Phone\n"Smith, Ann",1 Elm St,555-0101\n"Smith, Ann",9 Oak Rd,555-0102\n' >two.csv
run import FRIENDS <two.csv
run export FRIENDS --vdir "$work/vdir"
expect_out "2 new cards written"
sync sync
[ "$(card_count)" = 4 ] || fail "the server holds $(card_count) cards, not 4: $(server_cards)"
server_cards >before.txt
grep -q '|Smith\\, Ann|555-0101|;;1 Elm St;;;;$' before.txt || fail "no card of the first Ann Smith"
grep -q '|Smith\\, Ann|555-0102|;;9 Oak Rd;;;;$' before.txt || fail "no card of the second Ann Smith"
[ "$(grep -c '^korva-' before.txt)" = 2 ] || fail "the two entries do not have a card each"

# One Ann Smith edited in kv63: her address and phone.
start_kv63 /STANDALONE FRIENDS
timeout=30 expect_screen "Select a Function"
choose "SELECT A NUMBER"
expect_screen "DIRECTORY = FRIENDS"
keys -l "S"
keys Enter
expect_screen "Name:  Smith, Ann"
old_phone=$(screen | grep -o 'Phone: 555-010[12]' | cut -c8-)
[ -n "$old_phone" ] || fail "the chosen entry's phone is not shown"
keys Escape
expect_screen "Select a Function"
choose "UPDATE THE DIRECTORY"
expect_screen "DIRECTORY UPDATE"
choose "Edit selected entry"
expect_screen "ENTER OR EDIT ENTRY - PRESS ESC"
keys Enter End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
keys -l "7 Pine Ave"
keys Enter Enter Enter End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
keys -l "555-0177"
keys Escape
expect_screen "Make this entry permanent"
keys Enter
timeout=20 expect_screen "Select a Function"
expect_highlight "SELECT A NUMBER"
quit_kv63

uid=$(grep "|$old_phone|" before.txt | cut -d'|' -f1)
run export FRIENDS --vdir "$work/vdir"
expect_out "0 new cards written to $work/vdir, 1 changed, 1 as they were, 0 cards removed"
sync sync
server_cards >after.txt
[ "$(card_count)" = 4 ] || fail "after the edit the server holds $(card_count) cards, not 4: $(server_cards)"
grep -qx "$uid|Smith\\\\, Ann|555-0177|;;7 Pine Ave;;;;" after.txt ||
  fail "the edited entry's card ($uid) was not updated: $(cat after.txt)"
grep -q "|$old_phone|" after.txt && fail "the old number is still on the server"
[ "$(grep -v "^$uid|" before.txt)" = "$(grep -v "^$uid|" after.txt)" ] ||
  fail "cards other than the edited one changed"

# Importing again after a sync adds nothing: the file has every card already.
run import FRIENDS --vdir "$work/vdir"
expect_out "0 entries imported into FRIENDS.DIR, which holds 4 entries"

# Nora's number changed on the phone: her new card comes in, and the entry of
# her old one is not sent back to the server as a contact of its own.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-1\r\nN:Phone;Nora;;;\r\nFN:Nora Phone\r\nTEL;TYPE=CELL:555-0111\r\nEND:VCARD\r\n' \
  | dav -X PUT -H 'Content-Type: text/vcard' --data-binary @- "${book}phone-1.vcf" >/dev/null
sync sync
run import FRIENDS --vdir "$work/vdir"
expect_out "1 entry imported into FRIENDS.DIR, which holds 5 entries"
run export FRIENDS --vdir "$work/vdir"
expect_out "0 new cards written"
sync sync
[ "$(card_count)" = 4 ] || fail "after the phone's edit the server holds $(card_count) cards, not 4: $(server_cards)"
# The list is taken whole first: grep -q stops reading at its match, and under
# pipefail the lister's broken pipe would count as no match.
grep -q '^phone-1|Nora Phone|555-0111|' <<<"$(server_cards)" || fail "the phone's edit is not on the server: $(server_cards)"
finish
