#!/usr/bin/env bash
# Breaks the rules of the layers on purpose, each in a copy of the tree, and
# expects the check that holds the rule to fail on it, naming what was planted:
#   planted_test.sh SOURCE_DIR CMAKE GENERATOR CXX_COMPILER
# The include check runs on the copies as it is; the link rule needs a build,
# made unoptimised, without debug information and of the few targets it needs.
set -euo pipefail
src=$(cd "$1" && pwd)
cmake=$2 generator=$3 cxx=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The source tree as it is, build trees (those with a CMakeCache.txt) left out.
mkdir "$work/tree"
for entry in "$src"/*; do
  [[ -e "$entry/CMakeCache.txt" ]] && continue
  cp -a "$entry" "$work/tree/"
done

# A copy of the tree with the text on stdin added at the end of FILE.
plant() {
  local copy=$1 file=$2
  rm -rf "$copy"
  cp -a "$work/tree" "$copy"
  cat >>"$copy/$file"
}

includes_check() { bash "$1/tests/layers/includes_test.sh" "$1" 2>&1; }

# The tree as it is passes, so a failure below is the plant's.
includes_check "$work/tree" >"$work/out" || fail "the unchanged tree fails the include check: $(cat "$work/out")"

# Plants FILE's addition (stdin) and expects the include check to fail with FINDING.
expect_include_finding() {
  local file=$1 finding=$2 copy=$work/planted
  plant "$copy" "$file"
  if includes_check "$copy" >"$work/out"; then
    fail "$file: the include check passes with the plant"
  elif ! grep -qF -- "$finding" "$work/out"; then
    fail "$file: the include check does not say '$finding': $(cat "$work/out")"
  fi
}

expect_include_finding ui/console.cpp "ui/console.cpp: includes <curses.h>" <<'EOF'
#include <curses.h>
EOF
expect_include_finding ui/wait.cpp "ui/wait.cpp: includes <termios.h>" <<'EOF'
#include <termios.h>
namespace korva {
int DrainTheLine(int fd) { return ::tcdrain(fd); }
}  // namespace korva
EOF
# A platform header that includes the system's takes it wherever it goes.
expect_include_finding ui/title.cpp \
  "ui/title.cpp: reaches <termios.h> through platform/terminal.h" <<'EOF'
#include "platform/terminal.h"
EOF
expect_include_finding ui/poplist.cpp "ui/poplist.cpp: includes main/mainloop.h" <<'EOF'
#include "main/mainloop.h"
EOF
expect_include_finding launcher/launcher.cpp \
  "launcher/launcher.cpp: includes directory/dirfile.h" <<'EOF'
#include "directory/dirfile.h"
EOF
# Two subsystems that have no need of each other meet.
expect_include_finding directory/search.cpp \
  "directory/search.cpp: includes printing/printmenu.h" <<'EOF'
#include "printing/printmenu.h"
EOF
expect_include_finding main/startup.cpp "main/startup.cpp: includes launcher/launcher.h" <<'EOF'
#include "launcher/launcher.h"
EOF

# A subsystem calling the main loop above it, through a declaration of its own,
# so that no include shows it: linking the subsystems alone fails on it, while
# kv63, which has the main loop anyway, links as before.
plant "$work/called" directory/search.cpp <<'EOF'
namespace korva {
struct Program;
bool MainLoop(Program& p);
bool RunTheMainLoopFromSearch(Program& p) { return MainLoop(p); }
}  // namespace korva
EOF
includes_check "$work/called" >"$work/out" || fail "the include check sees the call: $(cat "$work/out")"
build=$work/build
if ! "$cmake" -S "$work/called" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DKORVA_STATIC=OFF -DKORVA_BENCH=OFF \
    >"$work/configure.log" 2>&1; then
  fail "the planted copy does not configure: $(tail -20 "$work/configure.log")"
elif "$cmake" --build "$build" --target korva_subsystems_alone >"$work/link.log" 2>&1; then
  fail "the subsystems link alone with a call into main/"
elif ! grep -q "undefined reference to .*korva::MainLoop" "$work/link.log"; then
  fail "linking the subsystems alone fails, but not on MainLoop: $(tail -20 "$work/link.log")"
elif ! "$cmake" --build "$build" --target kv63 >"$work/kv63.log" 2>&1; then
  fail "kv63 does not link with the planted call: $(tail -20 "$work/kv63.log")"
fi

if ((failures > 0)); then exit 1; fi
echo "every planted break of the layers fails its check"
