#!/usr/bin/env bash
# Printing from kv63 through a real CUPS scheduler: a cupsd of the test's own
# (its configuration, socket, spool and logs under the scratch directory, never
# the system's), with a raw queue and a text queue on a backend that saves each
# job. KORVA's default "|lp -o raw" delivers the short listing byte for byte
# (code page 437, the ESC/P reset); KORVA_PRINTER_FORMAT=text with "|lp -d" the
# text queue delivers it in UTF-8, without control codes, which the text filter
# (texttotext) takes and turns into the text printer's code page 437.
# Skipped (status 77) only where cupsd cannot run at all.
source "$(dirname "$0")/lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)

skip() {
  echo "skipped: $*"
  exit 77
}
have_cups() {
  command -v cupsd >/dev/null && command -v lp >/dev/null && command -v lpadmin >/dev/null &&
    [ -x /usr/lib/cups/filter/texttotext ] && [ -e /usr/share/cups/drv/cupsfilters.drv ]
}
have_cups || "$root/tools/deps.sh" >&2 || true
export PATH="$PATH:/usr/sbin"
have_cups || skip "cupsd, lp, lpadmin or the texttotext filter are not installed"

# --- The scheduler --------------------------------------------------------------
# A scheduler running as root runs filters as the user lp, which must reach
# the spool under the scratch directory.
chmod o+x "$work"
cups="$work/cups"
mkdir -p "$cups"/{etc,bin/backend,spool,tmp,cache,state,log,raw,text} "$work/home" "$work/dir"
chmod 755 "$cups"
for d in filter daemon cgi-bin monitor notifier driver; do ln -s "/usr/lib/cups/$d" "$cups/bin/$d"; done
# The backend saves each job in the folder its device URI names.
cat >"$cups/bin/backend/savejob" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct savejob "Unknown" "Save each job"'; exit 0; fi
dir=${DEVICE_URI#savejob:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$dir/job-$1.part" && mv "$dir/job-$1.part" "$dir/job-$1"
EOF
chmod 700 "$cups/bin/backend/savejob"
cat >"$cups/etc/cupsd.conf" <<EOF
LogLevel info
Listen $cups/cups.sock
Browsing Off
WebInterface No
DefaultAuthType None
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
ServerBin $cups/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
Printcap $cups/printcap
ServerKeychain $cups/ssl
FileDevice No
Sandboxing Relaxed
EOF
cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" 2>"$cups/log/stderr" &
cupsd_pid=$!
cups_cleanup() {
  kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  cleanup
}
trap cups_cleanup EXIT
export CUPS_SERVER="$cups/cups.sock" HOME="$work/home"
timeout=60 eventually lpstat -r >/dev/null 2>&1 ||
  skip "cupsd does not start here: $(tail -3 "$cups/log/stderr" "$cups/log/error_log" 2>/dev/null)"
# A scheduler that has just started, on a loaded machine, may still refuse or
# time out the first requests (the text queue's driver is compiled on first
# use): each step is tried again until it goes through.
admin() { lpadmin "$@" 2>>"$cups/log/lpadmin"; }
timeout=60 eventually admin -p raw -E -v "savejob:$cups/raw" -m raw ||
  fail "the raw queue was not made: $(tail -3 "$cups/log/lpadmin")"
timeout=60 eventually admin -p text -E -v "savejob:$cups/text" \
  -m drv:///cupsfilters.drv/textonly.ppd -o PrinterEncoding=CP437 ||
  fail "the text queue was not made: $(tail -3 "$cups/log/lpadmin")"
timeout=60 eventually admin -d raw || fail "the raw queue is not the default"

# --- The listing -----------------------------------------------------------------
printf 'Name,Phone\r\n"M\xc3\xbcller, J\xc3\xbcrgen",555-0101\r\nZo\xc3\xab \xe2\x94\x80\xe2\x96\x88\xe2\x96\x91 Box,555-0102\r\n' |
  (cd "$work/dir" && "$bin/korvadir" import PRINT >/dev/null) || fail "the directory was not made"
# The short listing as the printer gets it: the entries' names are 14 and 11
# characters, padded to 32.
listing() { # RESET MULLER ZOE
  printf '%s' "$1"
  printf '=%.0s' {1..80}
  printf '\r\n%24sK O R V A    D I R E C T O R Y\r\n' ''
  printf '=%.0s' {1..80}
  printf '\r\n%s%18s 555-0101\r\n%s%21s 555-0102\r\n\f\r\n%s' "$2" '' "$3" '' "$1"
}
listing $'\e@\r\n' $'M\x81ller, J\x81rgen' $'Zo\x89 \xc4\xdb\xb0 Box' >"$work/raw.expected"
listing $'\r\n' $'M\xc3\xbcller, J\xc3\xbcrgen' $'Zo\xc3\xab \xe2\x94\x80\xe2\x96\x88\xe2\x96\x91 Box' \
  >"$work/text.expected"

# DIRECTORY_SHORT from the main menu, then quit.
window_drawn() { grep -qaF "Printing....press any key or button to abort" "$work/out.log"; }
print_short_listing() {
  timeout=15 expect_screen "Select a Function"
  open_print_menu
  choose_word DIRECTORY_SHORT
  # lp can take the job before a look at the screen finds the window, so the
  # window is looked for in what kv63 wrote.
  eventually window_drawn || fail "the printing window never showed"
  expect_gone "Printing....press any key or button to abort"
  quit_from_print_menu
  if grep -qaF "PRINTER ERROR" "$work/out.log"; then fail "kv63 showed PRINTER ERROR"; fi
}
one_job() { [ "$(ls "$1" | grep -c '^job-[0-9]*$')" = 1 ]; }

# --- The default: "|lp -o raw" to the default queue -----------------------------------
env_extra="CUPS_SERVER=$CUPS_SERVER HOME=$HOME" start_kv63 /STANDALONE PRINT
print_short_listing
eventually one_job "$cups/raw" || fail "the raw queue saved no job"
cmp "$work/raw.expected" "$cups/raw"/job-* ||
  fail "the raw queue got other bytes: $(od -c "$cups/raw"/job-* | head -20)"

# --- A text spooler: UTF-8, no control codes, form feeds kept --------------------------
env_extra="CUPS_SERVER=$CUPS_SERVER HOME=$HOME KORVA_PRINTER='|lp -d text' KORVA_PRINTER_FORMAT=text" \
  start_kv63 /STANDALONE PRINT
print_short_listing
eventually one_job "$cups/text" || fail "the text queue saved no job"
text_job=$(ls "$cups/text"/job-*)
# What lp handed to the scheduler, kept in the spool.
submitted=$(ls -t "$cups/spool"/d*-001 | head -1)
cmp "$work/text.expected" "$submitted" ||
  fail "the text queue was given other bytes: $(od -c "$submitted" | head -20)"
# What the text filter made of it for a printer of code page 437.
grep -qaF $'M\x81ller, J\x81rgen' "$text_job" || fail "the filter lost Müller"
grep -qaF $'\xc4\xdb\xb0' "$text_job" || fail "the filter lost ─█░"
grep -qaF "K O R V A    D I R E C T O R Y" "$text_job" || fail "the filter lost the heading"
if grep -qa $'\e' "$text_job"; then fail "an escape code reached the text printer"; fi
grep -qa $'\f' "$text_job" || fail "no form feed reached the text printer"
if grep -qF "Illegal UTF-8" "$cups/log/error_log"; then fail "the text filter refused the job"; fi

finish
