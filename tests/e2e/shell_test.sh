#!/usr/bin/env bash
# The command shell on a real terminal, with bash and with dash as SHELL: the
# two-line prompt, a command run, EXIT in any case, the terminal's settings
# inside the shell the same as before the program started, no descriptor of
# the program's (directory file, serial line) in the shell, SIGINT and SIGQUIT
# ignored by the program meanwhile, and its screen back afterwards. shellprobe
# runs the shell through the real platform while holding what kv63 holds.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir" "$work/home"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
cp "$work/dir/SAMPLE.DIR" "$work/SAMPLE.before"
start_modem
modem_device=$(readlink -f "$work/modem")

probe_screen="PROBE: s for the shell, q to quit (file 0, line 0)"
for shell in /bin/bash /bin/dash; do
  [ -x "$shell" ] || { echo "skipping $shell: not installed"; continue; }
  start_wrapped kv "$work/dir" \
    "KORVA_SOUND=off KORVA_COM1=$KORVA_COM1 KORVA_COM2=$work/nocom2 SHELL=$shell HOME=$work/home" \
    "$bin/shellprobe"
  timeout=15 expect_screen "$probe_screen"
  for word in EXIT exit Exit; do
    rm -f "$work/stty.shell" "$work/fds"
    keys s
    expect_screen "Type EXIT to return to KORVA"
    expect_screen "$work/dir>"
    keys "stty -a >$work/stty.shell; ls -l /proc/\$\$/fd >$work/fds" Enter
    keys "kill -INT \$PPID; kill -QUIT \$PPID; echo ran-a-command" Enter
    expect_screen "ran-a-command"
    keys "$word" Enter
    expect_screen "$probe_screen"
    eventually test -s "$work/fds" || fail "$shell: the descriptor list was not written"
    cmp -s "$work/stty.before" "$work/stty.shell" ||
      fail "$shell: terminal settings in the shell differ: $(diff "$work/stty.before" "$work/stty.shell" | head -5)"
    # Whole names at the line's end: the modem's /dev/pts/1 is no prefix of
    # the pane's /dev/pts/11.
    held="-> (.*/SAMPLE\.DIR|$modem_device)\$"
    if grep -qE -- "$held" "$work/fds"; then
      fail "$shell: the shell holds a descriptor of the program: $(grep -E -- "$held" "$work/fds")"
    fi
  done
  keys q
  expect_ended 0
done
cmp -s "$work/dir/SAMPLE.DIR" "$work/SAMPLE.before" || fail "the directory file changed"
finish
