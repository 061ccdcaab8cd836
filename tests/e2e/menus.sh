# Reading the screen of the private tmux server's window "kv" and choosing from
# the menus on it by their text. Sourced by the end-to-end tests (lib.sh) and
# the benchmarks; needs tmux.sh first.

screen() { tm capture-pane -p -t kv; }
colours() { tm capture-pane -p -e -t kv; }
row() { screen | sed -n "${1}p"; }
shows() { screen | grep -qF -- "$1"; }
expect_screen() { eventually shows "$1" || fail "screen never showed: $1"; }
expect_gone() {
  local text=$1
  not_shown() { ! shows "$text"; }
  eventually not_shown || fail "screen still shows: $text"
}
row_has() { row "$1" | grep -qF -- "$2"; }
keys() { tm send-keys -t kv "$@"; }

# The highlighted item of a pop-up menu (the main menu, the setup list, the
# update menu): its text in blue on light grey right after the list's frame.
menu_highlight() {
  colours | grep -oaE $'│\e\\[34m\e\\[47m[^\e]+' | head -1 | sed -E $'s/^│\e\\[34m\e\\[47m//; s/ +$//'
}
highlight_is() { [ "$(menu_highlight)" = "$1" ]; }
expect_highlight() { eventually highlight_is "$1" || fail "highlighted '$(menu_highlight)', not '$1'"; }

# Chooses the item TEXT of the pop-up menu on the screen: Down or Up from the
# highlighted item to the row that shows TEXT, then Enter once it is highlighted.
choose() {
  local text=$1 from to
  menu_offers() {
    to=$(screen | grep -nF -- "│$text" | head -1 | cut -d: -f1)
    from=$(colours | grep -naE $'│\e\\[34m\e\\[47m' | head -1 | cut -d: -f1)
    [ -n "$to" ] && [ -n "$from" ]
  }
  eventually menu_offers || { fail "no menu offers '$text'"; return; }
  while ((from < to)); do keys Down; from=$((from + 1)); done
  while ((from > to)); do keys Up; from=$((from - 1)); done
  expect_highlight "$text"
  keys Enter
}

# The row of the bar menu that offers WORD, with a word highlighted (light
# grey on blue, among blue on light grey).
bar_row() {
  local n
  for n in $(colours | grep -naF $'\e[37m\e[44m' | grep -aF $'\e[34m\e[47m' | cut -d: -f1); do
    if row "$n" | grep -qE -- "(^| )$1( |$)"; then
      echo "$n"
      return
    fi
  done
}
# The word the bar menu on row $1 highlights.
bar_highlight() { colours | sed -n "${1}p" | grep -oaE $'\e\\[37m\e\\[44m[^\e ]+' | head -1 | sed -E $'s/^\e\\[37m\e\\[44m//'; }
bar_highlight_is() { [ "$(bar_highlight "$1")" = "$2" ]; }

# Chooses WORD of the bar menu on the screen: Right or Left from the
# highlighted word, then Enter once WORD is highlighted.
choose_word() {
  local word=$1 n="" from=-1 to=-1 i current
  local -a words
  bar_offers() { n=$(bar_row "$word"); [ -n "$n" ]; }
  eventually bar_offers || { fail "no bar menu offers '$word'"; return; }
  current=$(bar_highlight "$n")
  read -ra words <<<"$(row "$n")"
  for i in "${!words[@]}"; do
    [ "${words[$i]}" != "$current" ] || from=$i
    [ "${words[$i]}" != "$word" ] || to=$i
  done
  ((from >= 0)) || { fail "no highlighted word on row $n"; return; }
  while ((from < to)); do keys Right; from=$((from + 1)); done
  while ((from > to)); do keys Left; from=$((from - 1)); done
  eventually bar_highlight_is "$n" "$word" ||
    { fail "the bar menu highlights '$(bar_highlight "$n")', not '$word'"; return; }
  keys Enter
}
