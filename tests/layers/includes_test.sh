#!/usr/bin/env bash
# Holds the includes of every folder to the layers, which the link alone cannot
# see (a header's inline function or type, a system call through libc):
#   includes_test.sh SOURCE_DIR
# - A file includes the headers of its own folder and of the folders below it.
#   The subsystems stand side by side, and one includes another's headers only
#   where its work needs the other (the pairs below, which the README lists
#   with their reasons).
# - The system's headers of the terminal, the serial line, processes and waiting
#   are included only in platform/, directly or through a header of the tree;
#   tools/, tests/, bench/ and fuzz/ may use them where they must.
# Each finding is a line "FILE: ..."; the status is 1 when there is any.
set -euo pipefail
cd "$1"

# Lowest first. A folder of C++ files that is not here fails the check, so
# that a new one is given its place.
declare -A rank=(
  [platform]=0 [base]=1 [ui]=2
  [directory]=3 [modem]=3 [calls]=3 [printing]=3 [setup]=3 [utilities]=3
  [main]=4 [launcher]=4
  [tools]=5 [tests]=6 [bench]=7 [fuzz]=7
)
subsystem_rank=3
# "FROM TO": a subsystem that includes another's headers.
subsystem_uses=(
  "calls modem"           # the call log writes the number with its prefixes expanded
  "calls utilities"       # the call timer's menu shows the calendar
  "directory modem"       # editing and deleting entries keep the selected number in step
  "modem directory"       # the selected number is an entry of the open directory
  "modem setup"           # the prefix editor saves the settings file
  "printing directory"    # listings and labels print the directory's entries
  "printing modem"        # listings expand prefixes; the label of the selected entry
  "setup modem"           # the setup screen sends a changed modem string to the modem
  "setup printing"        # the setup screen edits the envelopes' return address
  "utilities printing"    # the utilities menu opens the print menu
)
# The launcher stands on these alone.
launcher_uses=" platform base ui "

# System headers only platform/ may include: the terminal; the serial line;
# processes, signals and waiting; and every other <sys/...>, <linux/...> and
# <asm/...> header.
# Matched against the name without its ".h".
system_header_pattern='^(curses|ncurses|term|termcap|unctrl|panel|form|menu|pty|utmp|termios|termio|spawn|unistd|signal|csignal|poll|fcntl|sched|(ncursesw|ncurses|sys|linux|asm)/.*)$'
may_use_system_headers=" platform tools tests bench fuzz "

failures=0
finding() {
  echo "$1"
  failures=$((failures + 1))
}

# Every C++ file of the tree, a build tree (one with a CMakeCache.txt) left out.
files=()
for dir in */; do
  dir=${dir%/}
  [[ -e "$dir/CMakeCache.txt" ]] && continue
  mapfile -t -O "${#files[@]}" files < <(find "$dir" -name '*.cpp' -o -name '*.h' | sort)
done

# What each file includes: the tree's headers (quoted) and the system's (<>).
declare -A quoted angled
for file in "${files[@]}"; do
  quoted[$file]=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  angled[$file]=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
done

may_include() {
  local from=$1 to=$2 pair
  [[ "$from" == "$to" ]] && return 0
  [[ -z "${rank[$to]:-}" ]] && return 1
  if [[ "$from" == launcher ]]; then
    [[ "$launcher_uses" == *" $to "* ]]
    return
  fi
  ((rank[$to] < rank[$from])) && return 0
  if ((rank[$to] == subsystem_rank && rank[$from] == subsystem_rank)); then
    for pair in "${subsystem_uses[@]}"; do
      [[ "$pair" == "$from $to" ]] && return 0
    done
  fi
  return 1
}

# Prints "HEADER VIA" for every system header FILE reaches through the tree's
# headers: VIA is the tree's header that includes it, or "-" for FILE itself.
system_headers_reached() {
  local start=$1 file header
  local -A seen=([$start]=1)
  local queue=("$start")
  while ((${#queue[@]} > 0)); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for header in ${angled[$file]:-}; do
      if [[ "$file" == "$start" ]]; then echo "$header -"; else echo "$header $file"; fi
    done
    for header in ${quoted[$file]:-}; do
      [[ -n "${quoted[$header]+set}" && -z "${seen[$header]:-}" ]] || continue
      seen[$header]=1
      queue+=("$header")
    done
  done
}

for file in "${files[@]}"; do
  folder=${file%%/*}
  if [[ -z "${rank[$folder]:-}" ]]; then
    finding "$file: $folder/ is no layer; give it its place in tests/layers/includes_test.sh"
    continue
  fi
  for header in ${quoted[$file]}; do
    may_include "$folder" "${header%%/*}" ||
      finding "$file: includes $header, which $folder/ may not use"
  done
  [[ "$may_use_system_headers" == *" $folder "* ]] && continue
  while read -r header via; do
    [[ -z "$header" ]] && continue
    [[ "${header%.h}" =~ $system_header_pattern ]] || continue
    if [[ "$via" == - ]]; then
      finding "$file: includes <$header>, which only platform/ may include"
    else
      finding "$file: reaches <$header> through $via, which only platform/ may include"
    fi
  done < <(system_headers_reached "$file")
done

if ((failures > 0)); then
  echo "$failures include(s) go against the layers"
  exit 1
fi
echo "the includes of ${#files[@]} files follow the layers"
