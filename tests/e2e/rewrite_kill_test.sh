#!/usr/bin/env bash
# The rewrite after a deletion killed (SIGKILL) at random moments, 200 times,
# on a directory file of 32,000 entries: after every kill the ".DIR" file must
# be complete and hold either the old entries or the new ones, never a mix, a
# short file or no file.
set -euo pipefail
bin=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$bin/rewritekill" "$work" "${KILL_RUNS:-200}" <<'PY'
import os, random, signal, subprocess, sys, time

driver, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
SIZE = 194

def field(s):
    return s.encode('latin-1')[:32].ljust(32, b' ')

header = field("KORVA60 DIRECTORY") + field("For ID purposes only") + field("Do not change or delete") + b' ' * 98
records = [field("Person %05d" % i) + field("%d High Street" % i) + field("") * 2
           + field("555-%04d" % (i % 10000)) + field("note %d" % i) + b'\0\0' for i in range(32000)]
old = header + b''.join(records)
path = os.path.join(work, "PHONE.DIR")

def run_once(entry, delay):
    with open(path, "wb") as f:
        f.write(old)
    for extra in ("PHONE.BAK", "PHONE.$$$"):
        try:
            os.unlink(os.path.join(work, extra))
        except FileNotFoundError:
            pass
    start = time.monotonic()
    p = subprocess.Popen([driver, work, "PHONE", str(entry)])
    if delay is None:
        rc = p.wait()
        return rc, time.monotonic() - start
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    p.wait()
    return p.returncode, None

# How long one whole deletion takes here, so the kills land all through it.
rc, whole = run_once(1, None)
if rc != 0:
    sys.exit("the deletion itself failed with status %d" % rc)

rng = random.Random(int(os.environ.get("KILL_SEED", "9")))
seen = {"old": 0, "new": 0}
for n in range(runs):
    entry = rng.randint(1, 32000)
    run_once(entry, rng.uniform(0, whole * 1.1))
    try:
        with open(path, "rb") as f:
            now = f.read()
    except FileNotFoundError:
        sys.exit("run %d (entry %d): no PHONE.DIR after the kill" % (n, entry))
    new = header + b''.join(records[:entry - 1] + records[entry:])
    if now == old:
        seen["old"] += 1
    elif now == new:
        seen["new"] += 1
    else:
        sys.exit("run %d (entry %d): PHONE.DIR holds %d bytes, neither the old nor the new entries"
                 % (n, entry, len(now)))
print("%d kills over %.0f ms deletions: %d left the old file, %d the new one"
      % (runs, whole * 1000, seen["old"], seen["new"]))
PY
