#!/usr/bin/env bash
# The terminal stream of kv63 holds no control byte that came from data:
# directory entries (every field), a directory file's name, modem answers and
# the modem's echo (kvmodem --script replies with control bytes), and file
# names in the list of directory files, all full of ESC, BEL, CSI (0x9B, also
# as UTF-8), CR, LF, BS, TAB, FF and DEL. The program's output, logged by
# pipe-pane, must be valid UTF-8 without C1 controls, BEL, OSC or DCS, and no
# control byte of the data may stand raw before the marker that follows it in
# the data ("ZQ1" after ESC, ...); the screen shows each as its glyph.
source "$(dirname "$0")/lib.sh"

mkdir -p "$work/dir"
printf '0,0,1,0,0,0,0,0,0,0\r\n' >"$work/dir/KORVA.CFG"
name=$'\e[2JZQN'  # the directory file's name: ESC [ 2 J ZQN

# Each control byte of the data is followed by its own marker.
python3 - "$work/dir/$name.DIR" <<'PY'
import sys
def field(s): return s.encode('latin-1')[:32].ljust(32, b' ')
head = field("KORVA60 DIRECTORY") + field("For ID purposes only") + field("Do not change or delete") + b' ' * 98
def entry(name, a1, a2, a3, phone, note):
    return b''.join(field(f) for f in (name, a1, a2, a3, phone, note)) + b'\0\0'
data = entry("A\x1bZQ1\x9bZQ2\x07ZQ3\rZQ4\bZQ5", "\x7fZQ6\nZQ7\tZQ8\x0cZQ9",
             "\x1b]2;ZQT\x07", "\x1b[2J\x1b[31mZQR", "555-0104", "\x9b2JZQC\x1bPZQD") + \
       entry("B\x1b[?1049lZQL", "x", "", "", "555-0105", "\x1bcZQE")
open(sys.argv[1], "wb").write(head + data)
PY

# Files for the list of directory files: their names hold CSI (raw and as
# UTF-8) and DEL; names with bytes below 32 are not listed at all.
cp "$work/dir/$name.DIR" "$work/dir/"$'\x9bZQ2.DIR'
cp "$work/dir/$name.DIR" "$work/dir/"$'\xc2\x9bZQU.DIR'
cp "$work/dir/$name.DIR" "$work/dir/"$'\x7fZQ6.DIR'

# Every number gets an answer with control bytes, then BUSY.
printf '*  0.2 XX\eZQ1\x9bZQ2\aZQ3\bZQ5\x7fZQ6\fZQ9\e[2J\e]0ZQT\a ; 3 BUSY\n' >"$work/script"
start_modem --script "$work/script" --delay-scale 1
start_kv63 /STANDALONE "$name"
timeout=15 expect_screen "Select a Function"

# The list and the panel.
keys Enter
expect_screen "DIRECTORY = ←[2JZQN"
expect_screen "A←ZQ1¢ZQ2•ZQ3♪ZQ4◘ZQ5"
expect_screen "B←[?1049lZQL"
keys Enter
expect_screen "Addr:  ⌂ZQ6◙ZQ7○ZQ8♀ZQ9"
expect_screen "Note:  ¢2JZQC←PZQD"
keys Escape  # the list is offered again on the next row
expect_highlight "DIAL SELECTED NUMBER"

# Dialing: the modem's echo and its answer.
keys Enter
# The answer may stand only a moment before BUSY replaces it: it is looked
# for in what was sent to the terminal.
drew_answer() { grep -qaF "XX←ZQ1¢ZQ2•ZQ3" "$work/out.log"; }
eventually drew_answer || { fail "the modem's answer was not shown"; cat -v "$work/modem.log" >&2; grep -aoE "(XX|D I A L).{0,80}" "$work/out.log" | cat -v >&2; }
expect_highlight "DIAL SELECTED NUMBER"

# The list of directory files.
choose "GET NEW DIRECTORY"
expect_screen "*.DIR"
expect_screen "¢ZQ2.DIR"
expect_screen "┬¢ZQU.DIR"
expect_screen "⌂ZQ6.DIR"

kill -TERM "$(cat "$work/pid")"
eventually has_status || fail "SIGTERM did not end the program"

python3 - "$work/out.log" <<'PY' || fail "control bytes of the data reached the terminal"
import re, sys
stream = open(sys.argv[1], "rb").read()
problems = []
try:
    text = stream.decode("utf-8")
except UnicodeDecodeError as e:
    problems.append(f"not UTF-8 at byte {e.start}: {stream[max(0, e.start - 8):e.start + 8]!r}")
    text = stream.decode("utf-8", "replace")
if re.search("[\u0080-\u009f]", text):
    problems.append("a C1 control character")
for what, seq in (("BEL", b"\x07"), ("OSC", b"\x1b]"), ("DCS", b"\x1bP"), ("RIS", b"\x1bc")):
    if seq in stream:
        problems.append(what)
for raw, marker in ((b"\x1b", b"ZQ1"), (b"\x07", b"ZQ3"), (b"\r", b"ZQ4"), (b"\b", b"ZQ5"),
                    (b"\x7f", b"ZQ6"), (b"\n", b"ZQ7"), (b"\t", b"ZQ8"), (b"\x0c", b"ZQ9"),
                    (b"\x1b[31m", b"ZQR"), (b"\x1b[2J", b"ZQN"), (b"\x1b[?1049l", b"ZQL")):
    if raw + marker in stream:
        problems.append(f"{raw!r} before {marker.decode()}")
for p in problems:
    print("terminal stream:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

finish
