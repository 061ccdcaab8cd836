#!/usr/bin/env bash
# kv63 and the line to its modem: a line that is no serial line (/dev/ptmx)
# gives the no-modem notice; after kv63 is killed while it holds kvmodem's
# line, the next kv63 finds the modem. A line marked for exclusive use keeps
# out every program but root's, so as root the programs run as nobody.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
printf '0,0,1,0,0,2,0,0,0,0\r\n"ATE1Q0V1X6"\r\n' >"$work/dir/KORVA.CFG"
for _ in $(seq 19); do printf '""\r\n' >>"$work/dir/KORVA.CFG"; done

no_modem="No modem connected..Program can be used as a phone directory only"

# /dev/ptmx makes a new pseudo-terminal whose far end nobody holds: no modem
# answers there, and kv63 does not wait for one.
KORVA_COM1=/dev/ptmx start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
expect_screen "$no_modem"
quit_kv63

as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chmod 1777 "$work"
  chmod -R a+rwX "$work/dir"
fi
cat >"$work/kv63.sh" <<EOF
#!/bin/sh
exec ${as_user[*]} "$bin/kv63" "\$@"
EOF
chmod a+rx "$work/kv63.sh"

"${as_user[@]}" "$bin/kvmodem" --link "$work/modem" --log "$work/modem.log" &
modem_pid=$!
has_link() { [ -e "$work/modem" ]; }
eventually has_link || fail "kvmodem made no link"
inits() { grep -c "< ATE1Q0V1X6" "$work/modem.log" || true; }
inits_are() { [ "$(inits)" = "$1" ]; }

KORVA_COM1=$work/modem program=$work/kv63.sh start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
eventually inits_are 1 || fail "the first kv63 did not reach the modem"
shows "$no_modem" && fail "the first kv63 found no modem"
kill -KILL "$(cat "$work/pid")"
eventually has_status || fail "kv63 was not killed"

KORVA_COM1=$work/modem program=$work/kv63.sh start_kv63 /STANDALONE SAMPLE
timeout=15 expect_screen "Select a Function"
eventually inits_are 2 || fail "the kv63 after the killed one did not reach the modem"
shows "$no_modem" && fail "the kv63 after the killed one found no modem"
quit_kv63

finish
