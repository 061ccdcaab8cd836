#!/usr/bin/env bash
# Holds each layer's includes to the layers below it, so that a header of a
# subsystem cannot slip into the toolkit or the platform through an inline
# function or a type the link check never sees.
#   includes_test.sh SOURCE_DIR BASE_UNIT...
# BASE_UNIT: a unit outside ui/ that belongs to the base layer (calls/clock).
set -euo pipefail
cd "$1"
shift
base_units=("$@")

failures=0

# Prints the project headers a file includes ("folder/name.h").
project_includes() {
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

allowed_in_base() {
  local header=$1 unit
  case "$header" in
    platform/* | base/* | ui/*) return 0 ;;
  esac
  for unit in "${base_units[@]}"; do
    [[ "$header" == "$unit.h" ]] && return 0
  done
  return 1
}

check() {
  local file=$1 layer=$2 header
  while read -r header; do
    [[ -z "$header" ]] && continue
    case "$layer" in
      platform) [[ "$header" == platform/* ]] && continue ;;
      base) allowed_in_base "$header" && continue ;;
      launcher) { allowed_in_base "$header" || [[ "$header" == launcher/* ]]; } && continue ;;
    esac
    echo "$file: includes $header, above the $layer layer"
    failures=$((failures + 1))
  done < <(project_includes "$file")
}

for file in platform/*.h platform/*.cpp; do check "$file" platform; done
for file in base/*.h base/*.cpp ui/*.h ui/*.cpp; do check "$file" base; done
# The launcher stands on the base layer alone.
for file in launcher/*.h launcher/*.cpp; do check "$file" launcher; done
for unit in "${base_units[@]}"; do
  for file in "$unit.h" "$unit.cpp"; do
    [[ -f "$file" ]] && check "$file" base
  done
done

if ((failures > 0)); then
  echo "$failures include(s) cross the layers the wrong way"
  exit 1
fi
echo "the layers' includes point down"
