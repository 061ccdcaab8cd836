#!/usr/bin/env bash
# korvadir beside abook (an address book of its own, Debian's package abook)
# on the same contacts in the same run:
#   - import of 32,000 vCards 3.0 into a new directory file (flushed to disk)
#     against abook --convert of the same file to abook's own format;
#   - export of those 32,000 entries as vCards against abook --convert of
#     its own file to vCards;
#   - peak memory importing one card with a 109 MB photo, and 320,000 cards.
# Times are the best of 7 runs, the two programs taking turns; memory is the
# peak resident set. Targets: import and export at least as fast as abook;
# memory a few MB plus the largest card whatever the input's size.
#   bench/korvadir_abook.sh [BIN_DIR]
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
for need in abook:abook /usr/bin/time:time; do
  command -v "${need%%:*}" >/dev/null || {
    echo "${need%%:*} is not installed (apt-get install ${need#*:})" >&2
    exit 1
  }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
def card(i, photo=""):
    return ("BEGIN:VCARD\r\nVERSION:3.0\r\n"
            f"FN:J\u00f6rg M\u00fcller-{i}\r\nN:M\u00fcller-{i};J\u00f6rg;;;\r\n"
            f"ADR;TYPE=HOME:;;{i % 300} Hauptstra\u00dfe\\nApt {i % 40};Berlin;;10115;Germany\r\n"
            f"TEL;TYPE=CELL:+49 30 555 {10000 + i}\r\nEMAIL:j{i}@example.com\r\n"
            f"NOTE:Met at the fair\\; call after 6\r\n{photo}END:VCARD\r\n")
with open("contacts.vcf", "w", encoding="utf-8", newline="") as f:
    f.write("".join(card(i) for i in range(32000)))
with open("many.vcf", "w", encoding="utf-8", newline="") as f:
    for _ in range(10):
        f.write("".join(card(i) for i in range(32000)))
# 109 MB of base64 folded at 75 columns, as phones write a photo.
line = " " + "QUJD" * 18 + "QU\r\n"
with open("photo.vcf", "w", encoding="utf-8", newline="") as f:
    f.write(card(0, "PHOTO;ENCODING=b;TYPE=JPEG:\r\n" + line * (109 * 2**20 // len(line))))
PY

# Runs a command with the given input and output files; prints its wall time
# in seconds and its peak resident memory in MB (from GNU time, which starts
# it from a small process, so the figure is the command's own). A command
# that fails stops the script, unless $may_fail is set.
measure() {
  python3 - "$@" <<'PY'
import os, subprocess, sys, time
source, sink, *command = sys.argv[1:]
with open(source, "rb") as i, open(sink, "wb") as o:
    start = time.perf_counter()
    status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", "rss.txt"] + command, stdin=i,
                            stdout=o, stderr=subprocess.DEVNULL).returncode
    wall = time.perf_counter() - start
if status != 0 and not os.environ.get("may_fail"):
    sys.exit(f"{command[0]} failed with status {status}")
kb = int(open("rss.txt").read().split()[-1])
print(f"{wall:.4f} {kb / 1024:.1f}")
PY
}

kd_import() { rm -f NEW.DIR; measure contacts.vcf /dev/null "$bin/korvadir" import NEW; }
ab_import() {
  rm -f ab.txt
  measure /dev/null /dev/null abook --convert --informat vcard --infile contacts.vcf \
    --outformat abook --outfile ab.txt
}
kd_export() { measure /dev/null out.vcf "$bin/korvadir" export NEW --vcard; }
ab_export() {
  rm -f ab.vcf
  measure /dev/null /dev/null abook --convert --informat abook --infile ab.txt \
    --outformat vcard --outfile ab.vcf
}

# The best (smallest) time of 7 turns of each pair.
best() { sort -n | head -1; }
race() {
  local name=$1 ours=$2 theirs=$3 i
  : >ours.txt
  : >theirs.txt
  for i in 1 2 3 4 5 6 7; do
    "$ours" >>ours.txt
    "$theirs" >>theirs.txt
  done
  read -r kd_s kd_mb < <(best <ours.txt)
  read -r ab_s ab_mb < <(best <theirs.txt)
  awk -v n="$name" -v k="$kd_s" -v a="$ab_s" -v km="$kd_mb" -v am="$ab_mb" 'BEGIN {
    printf "%s: korvadir %.0f ms, %.1f MB; abook %.0f ms, %.1f MB (korvadir %s)\n",
      n, k * 1000, km, a * 1000, am, k <= a ? "as fast or faster" : "slower" }'
}

race "import of 32,000 vCards" kd_import ab_import
race "export of 32,000 entries as vCards" kd_export ab_export

rm -f NEW.DIR
read -r s mb < <(measure photo.vcf /dev/null "$bin/korvadir" import NEW)
echo "korvadir import of one card with a 109 MB photo: ${mb} MB peak, ${s} s"
rm -f ab.txt
read -r s mb < <(measure /dev/null /dev/null abook --convert --informat vcard --infile photo.vcf \
  --outformat abook --outfile ab.txt)
echo "abook --convert of the same card: ${mb} MB peak, ${s} s"
rm -f NEW.DIR
read -r s mb < <(may_fail=1 measure many.vcf /dev/null "$bin/korvadir" import NEW)
echo "korvadir import of 320,000 cards (refused: past what a file holds): ${mb} MB peak, ${s} s"
