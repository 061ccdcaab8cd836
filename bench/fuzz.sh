#!/usr/bin/env bash
# Fuzzes every parser of outside bytes with libFuzzer for a while:
#
#   bench/fuzz.sh [SECONDS [TARGET...]]     (60 seconds each, every fuzz_ target)
#
# Builds build-fuzz/ with clang 16 (installed when missing: the test platform
# some targets run on needs std::source_location), KORVA_FUZZ=ON and the
# sanitizers. A target starts from its saved cases in tests/corpus/TARGET (and,
# for the contact importers, the test fixtures); what it learns stays in
# build-fuzz/corpus/TARGET. Every crash, leak or time-out found is copied into
# tests/corpus/TARGET, where ./test replays it from then on, and the script ends
# with status 1: fix the fault, keep the case.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
if ! command -v clang++-16 >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-16 libclang-rt-16-dev
fi
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVA_FUZZ=ON -DKORVA_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ninja -C build-fuzz -t targets all | grep -oE '^fuzz_[A-Za-z0-9_]+' | sort -u)
fi
ninja -C build-fuzz "${targets[@]}" >/dev/null

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  saved=tests/corpus/$target
  mkdir -p "$corpus" "$saved"
  seeds=("$saved")
  case $target in
    fuzz_csv_import | fuzz_vcard_import) seeds+=(tests/fixtures/korvadir) ;;
  esac
  found=$(mktemp -d)
  echo "== $target, $seconds s"
  if ! "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
      -rss_limit_mb=2048 -artifact_prefix="$found/" -print_final_stats=1 \
      "$corpus" "${seeds[@]}" 2>"build-fuzz/$target.log"; then
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "build-fuzz/$target.log" || true
  for case in "$found"/*; do
    [ -e "$case" ] || continue
    cp "$case" "$saved/"
    echo "   found: $saved/$(basename "$case") (see build-fuzz/$target.log)"
    status=1
  done
  rm -rf "$found"
done
exit $status
