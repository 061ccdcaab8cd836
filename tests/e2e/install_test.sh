#!/usr/bin/env bash
# An installation as a user gets it: `cmake --install` into a scratch prefix
# gives programs that find each other and the title images, and man pages that
# man reads without a warning; `korva /FAST` runs from there in tmux through
# kv63 and back. `cpack -G DEB` makes a package that declares the shared
# libraries its programs use.
source "$(dirname "$0")/lib.sh"

build=$(cd "$bin/.." && pwd)
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"

for f in bin/korva bin/kv63 bin/kvmodem share/man/man1/korva.1 share/man/man1/kv63.1 \
  share/man/man1/kvmodem.1; do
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

for page in korva kv63 kvmodem; do
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/$page.1" 2>"$work/man.err")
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
keys Escape
expect_highlight "QUIT THIS PROGRAM"
keys Enter
expect_screen "Thank you for calling with KORVA. Goodbye!"
expect_ended 0

# The Debian package: its files under /usr and the libraries it needs.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1 || fail "cpack failed: $(tail -5 "$work/cpack.log")"
  deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -1)
  if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    # Programs linked statically carry ncurses in them; shared ones need it declared.
    if readelf -l "$build/bin/kv63" | grep -q INTERP; then
      grep -q "libncursesw6\|libtinfo6" <<<"$depends" || fail "the package does not declare ncurses: '$depends'"
    fi
    grep -q "libc6" <<<"$depends" || fail "the package does not declare libc6: '$depends'"
    contents=$(dpkg-deb -c "$deb")
    for f in ./usr/bin/korva ./usr/bin/kv63 ./usr/bin/kvmodem ./usr/share/korva/KORVA1.BIN \
      ./usr/share/korva/KORVA3.BIN ./usr/share/man/man1/korva.1; do
      grep -qF " $f" <<<"$contents" || fail "not in the package: $f"
    done
    dpkg-deb -x "$deb" "$work/root"
    [ "$("$work/root/usr/bin/korva" --version)" = "korva (KORVA) 6.3" ] || fail "the packaged korva does not run"
  else
    fail "cpack made no .deb"
  fi
else
  echo "skipped the package: dpkg-deb or dpkg-shlibdeps is missing"
fi

finish
