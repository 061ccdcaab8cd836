#!/usr/bin/env bash
# An installation as a user gets it: `cmake --install` into a scratch prefix
# gives programs that find each other and the title images, compressed man
# pages that man reads without a warning, and the desktop entry; `korva /FAST`
# runs from there in tmux through kv63 and back. The static programs are
# hardened position-independent ones, and cpack refuses to package them (the
# package is made and checked by package_test.sh).
source "$(dirname "$0")/lib.sh"

build=$(cd "$bin/.." && pwd)
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"

for f in bin/korva bin/kv63 bin/kvmodem bin/korvadir share/applications/korva.desktop \
  share/doc/korva/copyright share/doc/korva/changelog.Debian.gz; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for n in 1 2 3; do
  size=$(stat -c %s "$prefix/share/korva/KORVA$n.BIN" 2>/dev/null || echo none)
  [ "$size" = 4000 ] || fail "KORVA$n.BIN: $size bytes, not 4000"
done
# The blinking cells of the ringing telephone keep their blink bit.
python3 - "$prefix/share/korva/KORVA2.BIN" <<'PY' || fail "KORVA2.BIN has no blinking cell"
import sys
b = open(sys.argv[1], "rb").read()
sys.exit(0 if any(a >= 128 for a in b[1::2]) else 1)
PY

for page in korva kv63 kvmodem korvadir; do
  [ -s "$prefix/share/man/man1/$page.1.gz" ] || { fail "not installed: $page.1.gz"; continue; }
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>"$work/man.err")
  [ -s "$work/man.err" ] && fail "man $page: $(cat "$work/man.err")"
  grep -qE "^NAME" <<<"$text" || fail "man $page: no NAME section"
  grep -qF "$page" <<<"$text" || fail "man $page does not name $page"
done

# From the prefix alone: neither the build tree nor the prefix is on PATH.
mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
printf '0,0,1,0,0,0,0,0,0,0\r\n' >"$work/dir/KORVA.CFG"
runs() { [ "$(readlink "/proc/$(cat "$work/pid")/exe")" = "$1" ]; }
program=$prefix/bin/korva env_extra="PATH=/usr/bin:/bin" start_kv63 /FAST SAMPLE
expect_screen "pop-up telephone dialer and phone directory"
timeout=15 expect_screen "Select a Function"
eventually runs "$prefix/bin/kv63" || fail "the installed kv63 is not the one running"
quit_kv63 "Thank you for calling with KORVA. Goodbye!"

# A static build's programs: static, yet position-independent, with the stack
# protector and their relocations read-only after an immediate binding. cpack
# refuses to package them. (The dynamic ones are checked in the package.)
if ! grep -q INTERP <(readelf -lW "$prefix/bin/kv63"); then
  for p in korva kv63; do
    exe=$prefix/bin/$p
    grep -q INTERP <(readelf -lW "$exe") && fail "$p is not static"
    grep -q 'Type: *DYN' <(readelf -hW "$exe") || fail "$p is not position-independent"
    grep -q GNU_RELRO <(readelf -lW "$exe") || fail "$p has no read-only relocations"
    grep -q 'FLAGS.*BIND_NOW' <(readelf -dW "$exe") || fail "$p is not bound at its start"
    grep -q ' __stack_chk_fail$' <(nm "$exe") || fail "$p has no stack protector"
  done
  out=$(cd "$build" && cpack -G DEB -B "$work/pkg" 2>&1) && fail "cpack packaged a static build"
  grep -qF -- "-DKORVA_STATIC=OFF" <<<"$out" || fail "cpack's refusal does not say what to do: $out"
  [ -z "$(ls "$work/pkg"/*.deb 2>/dev/null)" ] || fail "cpack left a .deb of a static build"
fi

finish
