#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (and the sanitizers) in build-fuzz/
# and runs each for a while:
#
#   bench/fuzz.sh [SECONDS [TARGET...]]     (60 seconds each, every target)
#
# A target's corpus grows in build-fuzz/corpus/TARGET, seeded from
# tests/corpus/TARGET and, for the contact importers, the test fixtures.
# Inputs that crash or hang are left in build-fuzz/crashes/ and the script
# ends with status 1; keep each under tests/corpus/TARGET once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVA_FUZZ=ON -DKORVA_SANITIZE=ON -DKORVA_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ninja -C build-fuzz -t targets all | grep -oE '^fuzz_[A-Za-z0-9_]+' | sort -u)
fi
ninja -C build-fuzz "${targets[@]}"

mkdir -p build-fuzz/crashes
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/corpus/$target" ] && seeds+=("tests/corpus/$target")
  case $target in
    fuzz_csv_import | fuzz_vcard_import) seeds+=(tests/fixtures/korvadir) ;;
  esac
  echo "== $target, $seconds s"
  if ! "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
      -artifact_prefix="build-fuzz/crashes/$target-" "$corpus" "${seeds[@]}" 2>"build-fuzz/$target.log"; then
    echo "FAIL: $target found an input that fails, see build-fuzz/$target.log" >&2
    failed=1
  fi
  tail -1 "build-fuzz/$target.log"
done
exit $failed
