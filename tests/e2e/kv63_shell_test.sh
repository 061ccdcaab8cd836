#!/usr/bin/env bash
# kv63's command shell from UTILITIES, with bash and with dash as SHELL: the
# two-line prompt, a command run, EXIT, the terminal's settings inside the
# shell as before kv63 started, no descriptor of kv63's in the shell, the main
# menu back afterwards with the modem line still in use.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir" "$work/home"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
cp "$work/dir/SAMPLE.DIR" "$work/SAMPLE.before"
printf '0,0,1,0,0,0,0,0,0,0\r\n"ATE1Q0V1X6"\r\n' >"$work/dir/KORVA.CFG"
for _ in $(seq 19); do printf '""\r\n' >>"$work/dir/KORVA.CFG"; done
start_modem --delay-scale 0.3
modem_device=$(readlink -f "$work/modem")

for shell in /bin/bash /bin/dash; do
  [ -x "$shell" ] || { echo "skipping $shell: not installed"; continue; }
  rm -f "$work/stty.shell" "$work/fds"
  env_extra="SHELL=$shell HOME=$work/home" start_kv63 /STANDALONE SAMPLE
  timeout=15 expect_highlight "SELECT A NUMBER"
  keys Home
  for ((i = 1; i < 12; i++)); do keys Down; done
  keys Enter  # UTILITIES
  expect_screen "CALENDAR  PRINT  SHELL CANCEL"
  keys Right Right Enter  # SHELL
  expect_screen "Type EXIT to return to KORVA"
  expect_screen "$work/dir>"
  keys "stty -a >$work/stty.shell; ls -l /proc/\$\$/fd >$work/fds; echo ran-a-command" Enter
  expect_screen "ran-a-command"
  keys EXIT Enter
  expect_highlight "SELECT A NUMBER"
  expect_gone "No modem connected"
  eventually test -s "$work/fds" || fail "$shell: the descriptor list was not written"
  cmp -s "$work/stty.before" "$work/stty.shell" || fail "$shell: terminal settings in the shell differ"
  # Each name to the end of its line: /dev/pts/1 must not match /dev/pts/10.
  held="SAMPLE.DIR\$|KORVA|$modem_device\$"
  if grep -qE "$held" "$work/fds"; then
    fail "$shell: the shell holds a descriptor of kv63's: $(grep -E "$held" "$work/fds")"
  fi
  keys Enter Enter Escape Enter  # select the first entry and dial it: the line still works
  expect_screen "Modem msg: ATDP555-0104"
  keys x
  expect_highlight "DIAL SELECTED NUMBER"
  keys Escape
  expect_highlight "QUIT THIS PROGRAM"
  keys Enter
  expect_ended 0
done
cmp -s "$work/dir/SAMPLE.DIR" "$work/SAMPLE.before" || fail "the directory file changed"
finish
