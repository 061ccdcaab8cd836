#!/usr/bin/env bash
# kv63's command shell from UTILITIES with bash, dash, zsh and fish as SHELL:
# the screen cleared first, the two-line prompt, the user's own start-up file
# read, a command run, EXIT in any case, the terminal's settings inside the
# shell as before kv63 started, no descriptor of kv63's in the shell, the main
# menu back afterwards with the modem line still in use. Then a resize while
# the shell runs (read again on return), and the ending signals while it runs:
# the shell and the job it runs end with kv63, and the terminal is restored.
source "$(dirname "$0")/lib.sh"

# fish makes its completions in the background on a first start, unless they are there.
mkdir -p "$work/dir" "$work/home/.config/fish" "$work/home/.local/share/fish/generated_completions"
cp "$bin/../sample/SAMPLE.DIR" "$work/dir/"
cp "$work/dir/SAMPLE.DIR" "$work/SAMPLE.before"
printf '0,0,1,0,0,0,0,0,0,0\r\n"ATE1Q0V1X6"\r\n' >"$work/dir/KORVA.CFG"
for _ in $(seq 19); do printf '""\r\n' >>"$work/dir/KORVA.CFG"; done
# Each shell's own start-up file; dash's is the one ENV names.
for rc in .bashrc .shinit .zshrc; do echo 'korva_marker=from-user-rc' >"$work/home/$rc"; done
echo 'set -g korva_marker from-user-rc' >"$work/home/.config/fish/config.fish"
# kv63 started after a line on the normal screen, which the shell must not show.
cat >"$work/prelude.sh" <<EOF
#!/bin/sh
echo "left on the screen before KORVA"
exec "$bin/kv63" "\$@"
EOF
chmod +x "$work/prelude.sh"
start_modem --delay-scale 0.3
modem_device=$(readlink -f "$work/modem")

# From the main menu: UTILITIES, SHELL.
open_shell() {
  timeout=15 expect_highlight "SELECT A NUMBER"
  choose "UTILITIES"
  expect_screen "CALENDAR  PRINT  SHELL CANCEL"
  choose_word SHELL
  expect_screen "Type EXIT to return to KORVA"
}

for case in "/bin/bash EXIT" "/bin/dash exit" "/usr/bin/zsh Exit" "/usr/bin/fish eXiT"; do
  read -r shell word <<<"$case"
  [ -x "$shell" ] || { echo "skipping $shell: not installed"; continue; }
  rm -f "$work/stty.shell" "$work/fds"
  program="$work/prelude.sh" env_extra="SHELL=$shell HOME=$work/home ENV=$work/home/.shinit" \
    start_kv63 /STANDALONE SAMPLE
  open_shell
  expect_screen "$work/dir>"
  expect_gone "left on the screen before KORVA"
  keys "echo \"marker=[\$korva_marker]\"" Enter
  expect_screen "marker=[from-user-rc]"
  keys "stty -a >$work/stty.shell; ls -l /proc/self/fd >$work/fds; echo ran-a-command" Enter
  expect_screen "ran-a-command"
  keys "$word" Enter
  expect_highlight "SELECT A NUMBER"
  expect_gone "No modem connected"
  eventually test -s "$work/fds" || fail "$shell: the descriptor list was not written"
  # fish turns flow control off for the commands it runs, whatever it was given.
  modes() { if [ "$shell" = /usr/bin/fish ]; then sed 's/-\?ixon//' "$1"; else cat "$1"; fi; }
  diff <(modes "$work/stty.before") <(modes "$work/stty.shell") >"$work/stty.diff" ||
    fail "$shell: terminal settings in the shell differ: $(cat "$work/stty.diff")"
  # Each name to the end of its line: /dev/pts/1 must not match /dev/pts/10.
  held="SAMPLE.DIR\$|KORVA|$modem_device\$"
  if grep -qE "$held" "$work/fds"; then
    fail "$shell: the shell holds a descriptor of kv63's: $(grep -E "$held" "$work/fds")"
  fi
  keys Enter Enter Escape Enter # select the first entry and dial it: the line still works
  expect_screen "Modem msg: ATDP555-0104"
  keys x
  expect_highlight "DIAL SELECTED NUMBER"
  quit_kv63
done
cmp -s "$work/dir/SAMPLE.DIR" "$work/SAMPLE.before" || fail "the directory file changed"

# --- A resize while the shell runs -------------------------------------------------
env_extra="SHELL=/bin/bash HOME=$work/home" start_kv63 /STANDALONE SAMPLE
open_shell
tm resize-window -t kv -x 70 -y 20
keys "echo resized" Enter
expect_screen "resized"
keys EXIT Enter
expect_screen "Please enlarge the terminal to 80 x 25"
expect_screen "(now 70 x 20)"
tm resize-window -t kv -x 80 -y 25
expect_highlight "SELECT A NUMBER"
quit_kv63

# --- Ending signals while the shell runs ---------------------------------------------
# kv63 under a parent that stays until released: when the terminal's session
# ends, the kernel hangs up what is left on it, which would end a shell that
# kv63 left behind.
cat >"$work/hold.sh" <<EOF
#!/bin/sh
"$bin/kv63" "\$@"
status=\$?
touch "$work/kv63.ended"
while [ ! -e "$work/release" ]; do sleep 0.05; done
exit \$status
EOF
chmod +x "$work/hold.sh"
for sig in TERM HUP USR1 ALRM; do
  rm -f "$work/shell.pid" "$work/job.pid" "$work/kv63.ended" "$work/release"
  program="$work/hold.sh" env_extra="SHELL=/bin/bash HOME=$work/home" start_kv63 /STANDALONE SAMPLE
  open_shell
  keys "echo \$\$ >$work/shell.pid" Enter
  # A job of the shell's, in a process group of its own, in the foreground.
  keys "sh -c 'echo \$\$ >$work/job.pid; exec sleep 300'" Enter
  eventually test -s "$work/job.pid" || fail "$sig: the job did not start"
  kill -"$sig" "$(pgrep -P "$(cat "$work/pid")" -x kv63)"
  eventually test -e "$work/kv63.ended" || fail "$sig: kv63 did not end"
  eventually gone "$work/shell.pid" || fail "$sig: the shell outlived kv63"
  eventually gone "$work/job.pid" || fail "$sig: the shell's job outlived kv63"
  touch "$work/release"
  expect_ended $((128 + $(kill -l "$sig")))
done
finish
