#!/usr/bin/env bash
# The Debian package as a distribution builds and checks it: a scratch build
# tree on the shared libraries with the /usr prefix, `cpack -G DEB`, then
# `lintian --pedantic` with no error or warning, the hardening of every
# program, the desktop entry, the licence and the man pages. The package is
# unpacked with `dpkg -x` into a scratch root (nothing is installed on the
# machine) and its programs run from there on the machine's shared libraries.
# Last, the same tree installed in another layout, whose korva still finds its
# images.
source "$(dirname "$0")/lib.sh"

# The scratch tree is a build of its own, the same whichever build runs the
# test, so the sanitizer build does not make it a second time.
if grep -qx 'KORVA_SANITIZE:BOOL=ON' "$bin/../CMakeCache.txt" 2>/dev/null; then
  echo "skipped in the sanitizer build: the package is made and checked by the other build"
  exit 0
fi
# Nothing of the build tree's may reach the installed programs.
unset LD_LIBRARY_PATH

src=$(cd "$(dirname "$0")/../.." && pwd)
tree=$work/build
# Configures the scratch tree with the given settings and builds what the
# install takes, at a low priority beside the other tests.
build_tree() {
  cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_STATIC=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" >>"$work/build.log" 2>&1 &&
    nice -n 10 ninja -C "$tree" packaged >>"$work/build.log" 2>&1
}
build_tree -DCMAKE_INSTALL_PREFIX=/usr || { fail "the build failed: $(tail -20 "$work/build.log")"; finish; }
(cd "$tree" && cpack -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1 ||
  { fail "cpack failed: $(tail -5 "$work/cpack.log")"; finish; }
debs=("$work"/pkg/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { fail "cpack made no single .deb: ${debs[*]}"; finish; }
deb=${debs[0]}

# lintian as a distribution's packager runs it. Its hardening tags are
# informational, so they fail the test on their own.
lintian --pedantic --display-info --fail-on error,warning "$deb" \
  >"$work/lintian.txt" 2>&1 || fail "lintian: $(grep -E '^[EW]: ' "$work/lintian.txt" || cat "$work/lintian.txt")"
if grep -E '^.: korva: hardening-' "$work/lintian.txt"; then fail "lintian finds programs not hardened"; fi

# Depends is worked out from the shared libraries the programs use.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed -E 's/ *\([^)]*\)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libncursesw6 libtinfo6; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: '$depends'"
done

root=$work/root
dpkg -x "$deb" "$root"
programs=(korva kv63 kvmodem korvadir)
for p in "${programs[@]}"; do
  out=$("$root/usr/bin/$p" --version </dev/null 2>&1) || fail "the packaged $p --version failed: $out"
  [ "$out" = "$p (KORVA) 6.3" ] || fail "the packaged $p --version printed '$out'"
  # Each man page is compressed, reads without a warning and names the licence.
  page=$root/usr/share/man/man1/$p.1.gz
  [ -s "$page" ] || { fail "no compressed man page for $p"; continue; }
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$work/man.err")
  [ -s "$work/man.err" ] && fail "man $p: $(cat "$work/man.err")"
  sed -n '/^COPYRIGHT/,/^[A-Z]/p' <<<"$text" | grep -qF "MIT licence" ||
    fail "man $p has no COPYRIGHT section naming the MIT licence"
done
"$root/usr/bin/kvmodem" --help | grep -qF -- "--version" || fail "kvmodem --help does not list --version"
# Debian 12 builds its packages without stack clash and control-flow
# protection, so hardening-check is not asked for the latter (it reports the
# former without failing on it).
hardening-check --nocfprotection "${programs[@]/#/$root/usr/bin/}" >"$work/hardening.txt" ||
  fail "hardening-check: $(grep -E ': no|^/' "$work/hardening.txt")"

desktop=$root/usr/share/applications/korva.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Terminal=true' "$desktop" || fail "the desktop entry does not start korva in a terminal"
exec_of=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_of" ] || fail "the desktop entry starts '$exec_of', which the package lacks"

# The machine-readable copyright holds the licence of LICENSE word for word.
python3 - "$src/LICENSE" "$root/usr/share/doc/korva/copyright" <<'PY' || fail "copyright and LICENSE differ"
import sys
title, notice, permission = open(sys.argv[1]).read().split("\n\n", 2)
text = open(sys.argv[2]).read()
stanzas = text.split("\n\n")
assert stanzas[0].startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
assert "Copyright: " + notice.removeprefix("Copyright (c) ") in stanzas[1], "the notice"
licence = [s for s in stanzas if s.startswith("License: Expat\n")]
assert licence, "no stand-alone Expat licence"
lines = [l[1:] for l in licence[0].split("\n")[1:] if l]
assert "\n".join("" if l == "." else l for l in lines) == permission.rstrip("\n"), "the text"
PY
[ -s "$root/usr/share/doc/korva/changelog.Debian.gz" ] || fail "no changelog.Debian.gz"

mkdir -p "$work/dir"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
printf '0,0,1,0,0,0,0,0,0,0\r\n' >"$work/dir/KORVA.CFG"
runs() { [ "$(readlink "/proc/$(cat "$work/pid")/exe")" = "$1" ]; }
# korva installed in DIRECTORY shows its title images, starts the kv63 beside
# it, and ends after QUIT.
run_installed() {
  program=$1/korva env_extra="PATH=/usr/bin:/bin" start_kv63 /FAST SAMPLE
  expect_screen "pop-up telephone dialer and phone directory"
  timeout=15 expect_screen "Select a Function"
  eventually runs "$1/kv63" || fail "the kv63 running is not the one in $1"
  quit_kv63 "Thank you for calling with KORVA. Goodbye!"
}
run_installed "$root/usr/bin"

# A layout of a distribution's own: programs in games/, data in share/games/.
build_tree -DCMAKE_INSTALL_PREFIX=/opt/korva -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_INSTALL_DATADIR=share/games || { fail "the rebuild failed: $(tail -20 "$work/build.log")"; finish; }
DESTDIR=$work/layout cmake --install "$tree" >"$work/install.log" || fail "cmake --install failed"
[ -s "$work/layout/opt/korva/share/games/korva/KORVA1.BIN" ] || fail "the images are not in share/games/korva/"
run_installed "$work/layout/opt/korva/games"

finish
