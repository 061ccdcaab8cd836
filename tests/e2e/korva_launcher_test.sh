#!/usr/bin/env bash
# korva -> kv63 -> korva on a real terminal: the title screen, Esc skipping it,
# kv63 in the same process with the user's words, the closing screen after
# QUIT and the terminal as it was; --help and --version; the not-found lines
# on the normal screen.
source "$(dirname "$0")/lib.sh"

# --help and --version print and end before anything else happens (no
# terminal is needed for them).
for prog in korva kv63; do
  out=$("$bin/$prog" --help </dev/null) || fail "$prog --help did not exit 0"
  grep -qF "Usage: $prog" <<<"$out" || fail "$prog --help: no usage line"
  grep -qF "KORVA_LAUNCHFLAG" <<<"$out" || fail "$prog --help: the environment is not listed"
  out=$("$bin/$prog" --version </dev/null) || fail "$prog --version did not exit 0"
  [ "$out" = "$prog (KORVA) 6.3" ] || fail "$prog --version printed '$out'"
done

# korva --help says what its man page says about skipping the title screens.
manual=$(MANWIDTH=1000 man -l "$(dirname "$0")/../../man/korva.1" 2>/dev/null | tr -s ' \n' '  ')
mapfile -t skipping < <("$bin/korva" --help | grep -i skip)
[ ${#skipping[@]} -gt 0 ] || fail "korva --help says nothing about skipping"
for line in "${skipping[@]}"; do
  grep -qF -- "$line" <<<"$manual" || fail "korva --help says what the man page does not: $line"
done

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
printf '0,0,1,0,0,0,0,0,0,0\r\n' >"$work/dir/KORVA.CFG"

# True when TEXT was printed on the normal screen: after the program last left
# the alternate screen, or with no alternate screen at all.
printed_on_normal_screen() {
  python3 - "$work/out.log" "$1" <<'PY'
import sys
out = open(sys.argv[1], "rb").read()
left = out.rfind(b"\x1b[?1049l")
rest = out[left:] if left >= 0 else out
sys.exit(0 if b"\x1b[?1049h" not in rest and sys.argv[2].encode() in rest else 1)
PY
}
expect_printed() { eventually printed_on_normal_screen "$1" || fail "not printed on the normal screen: $1"; }

exe_of() { readlink "/proc/$(cat "$work/pid")/exe"; }
runs() { [ "$(exe_of)" = "$1" ]; }
words_of() { tr '\0' ' ' <"/proc/$(cat "$work/pid")/cmdline"; }

program=$bin/korva start_kv63 SAMPLE /B
expect_screen "pop-up telephone dialer and phone directory"
expect_screen "Esc or a mouse click skips the title screens"
eventually runs "$bin/korva" || fail "the title screen is not korva's: $(exe_of)"
keys Escape
timeout=20 expect_screen "Select a Function"
eventually runs "$bin/kv63" || fail "kv63 is not running in korva's process: $(exe_of)"
[ "$(words_of)" = "$bin/kv63 SAMPLE /B " ] || fail "kv63 was started as '$(words_of)'"
keys Enter
expect_screen "DIRECTORY = SAMPLE"
keys Escape
expect_gone "DIRECTORY = SAMPLE"
keys Escape
# /B reached kv63: the highlight is the monochrome one, light grey on black.
mono_quit() { colours | grep -qF $'\e[37m\e[40mQUIT THIS PROGRAM'; }
eventually mono_quit || fail "QUIT THIS PROGRAM is not highlighted in monochrome"
keys Enter
expect_screen "Thank you for calling with KORVA. Goodbye!"
runs "$bin/korva" || fail "the closing screen is not korva's: $(exe_of)"
expect_ended 0
expect_gone "Thank you for calling"

# /FAST: the title screens without the timed show; a key during them still skips.
program=$bin/korva start_kv63 /FAST SAMPLE
expect_screen "pop-up telephone dialer and phone directory"
timeout=15 expect_screen "Select a Function"
quit_kv63

# A launcher with no images beside it, and one without kv63 beside it or on PATH.
mkdir -p "$work/lonely"
cp "$bin/korva" "$work/lonely/"
program=$work/lonely/korva env_extra="PATH=/usr/bin:/bin" start_kv63 /FAST
expect_ended 1
expect_printed "One or more KORVAn.BIN files not found."
cp "$bin"/KORVA?.BIN "$work/lonely/"
program=$work/lonely/korva env_extra="PATH=/usr/bin:/bin" start_kv63 /FAST
expect_screen "pop-up telephone dialer and phone directory"
timeout=15 expect_ended 1
expect_printed "Can't find KV63.EXE"

finish
