// The menu line is written from column 1, so a word's character positions in
// the line are its screen columns. `current` is the highlighted word; `shown`
// the one the last drawing pass highlighted.
#include "ui/barmenu.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "ui/beeps.h"
#include "ui/delay.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr size_t kLongestMenu = kScreenCols - 2;

struct Word {
  int first, last;  // columns
};

struct Menu {
  Ui& ui;
  const std::string& line;
  int row;
  const std::vector<BarWord>& choices;
  std::vector<Word> words{};
  int current = 1, shown = 0;
  int normalAttr = 0, highlightAttr = 0;

  int Count() const { return static_cast<int>(words.size()); }
};

std::vector<Word> FindWords(const std::string& line) {
  std::vector<Word> words;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') continue;
    const size_t end = std::min(line.find(' ', i), line.size());
    words.push_back({static_cast<int>(i) + 1, static_cast<int>(end)});
    i = end;
  }
  return words;
}

void Draw(Menu& m) {
  Ui& ui = m.ui;
  const Word& w = m.words[static_cast<size_t>(m.current - 1)];
  MouseHide(ui);
  WriteAt(ui, m.line, m.row, 1, m.normalAttr);
  WriteAt(
      ui,
      m.line.substr(static_cast<size_t>(w.first - 1), static_cast<size_t>(w.last - w.first + 1)),
      m.row, w.first, m.highlightAttr);
  MouseShow(ui);
  MouseMoveTo(ui, static_cast<int16_t>((w.first - 1) * 8), static_cast<int16_t>((m.row - 1) * 8));
  m.shown = m.current;

  std::string description = static_cast<size_t>(m.current) <= m.choices.size()
                                ? m.choices[static_cast<size_t>(m.current - 1)].description
                                : std::string();
  std::string text = " " + description.substr(0, kLongestMenu);
  text.resize(kScreenCols, ' ');
  MouseHide(ui);
  WriteAt(ui, text, m.row + 1, 1, m.normalAttr);
  MouseShow(ui);
}

void DiscardPresses(Ui& ui) {
  int16_t left = 0, right = 0;
  MousePresses(ui, left, right);
}

// What the pointer asks for: Enter, Esc, or 0 for nothing; moving over
// another word highlights it.
KeyCode PointerCommand(Menu& m) {
  Ui& ui = m.ui;
  int row = 1, col = 1;
  MouseCell(ui, row, col);
  int16_t left = 0, right = 0;
  if (row != m.row) {
    MousePresses(ui, left, right);
    return left > 0 || right > 0 ? key::Esc : 0;
  }
  for (int i = 1; i <= m.Count(); ++i) {
    const Word& w = m.words[static_cast<size_t>(i - 1)];
    if (col < w.first || col > w.last) continue;
    if (i == m.shown) {
      MousePresses(ui, left, right);
      if (right > 0) return key::Esc;
      return left > 0 ? key::Enter : 0;
    }
    m.current = i;
    Draw(m);
    DiscardPresses(ui);
    return 0;
  }
  DiscardPresses(ui);  // between words
  return 0;
}

KeyCode WaitForKey(Menu& m) {
  Ui& ui = m.ui;
  for (;;) {
    if (ui.mouse.MousePresent != 0) {
      if (KeyCode k = PointerCommand(m)) return k;
    }
    if (KeyCode k = InKey(ui)) return k;
    AwaitUser(ui);
  }
}

// The next word after the current one, and round, that starts with `typed`; 0 for none.
int FindLetter(const Menu& m, KeyCode typed) {
  for (int n = 1; n <= m.Count(); ++n) {
    const int i = (m.current - 1 + n) % m.Count() + 1;
    const Word& w = m.words[static_cast<size_t>(i - 1)];
    const char first = m.line[static_cast<size_t>(w.first - 1)];
    if (UpperChar(first) == UpperChar(static_cast<char>(typed))) {
      return i;
    }
  }
  return 0;
}

// Reads one command; returns the key that ended it (Enter, Esc, or 0 for a move).
KeyCode ReadCommand(Menu& m) {
  for (;;) {
    const KeyCode k = WaitForKey(m);
    if (k < 0) {
      if (k == key::Right) {
        m.current = m.current % m.Count() + 1;
        return 0;
      }
      if (k == key::Left) {
        m.current = m.current == 1 ? m.Count() : m.current - 1;
        return 0;
      }
      ListBeep(m.ui);
      continue;
    }
    if (k == key::Enter || k == key::Esc) return k;
    const int found = k >= ' ' && k <= '~' ? FindLetter(m, k) : 0;
    if (found == 0) {
      ListBeep(m.ui);
      continue;
    }
    m.current = found;
    return 0;
  }
}

// The words with their gaps, cut to the screen, with a blank at each end.
std::string MenuLine(const std::vector<BarWord>& words) {
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    line += words[i].word;
    if (i + 1 < words.size()) line.append(static_cast<size_t>(std::max(words[i].gap, 1)), ' ');
  }
  return " " + Trimmed(line).substr(0, kLongestMenu) + " ";
}

}  // namespace

BarChoice BarMenu(Ui& ui, const BarMenuOptions& options) {
  MouseReset(ui);
  DelaySeconds(ui, 0.1f);
  if (ui.mouse.MousePresent != 0) {
    WaitButtonsUp(ui);
    MouseMoveTo(ui, 0, 0);
    MouseShow(ui);
  }

  const std::string line = MenuLine(options.words);
  Menu m{.ui = ui, .line = line, .row = options.row, .choices = options.words};
  m.normalAttr = (options.back * 16 + options.fore) & 0xFF;
  m.highlightAttr = (options.fore * 16 + options.back) & 0xFF;
  WriteAt(ui, line, options.row, 1, m.normalAttr);
  m.words = FindWords(line);
  if (m.Count() == 0) {  // no word to choose
    MouseHide(ui);
    return {};
  }

  m.current = options.highlight < 1 || options.highlight > m.Count() ? 1 : options.highlight;
  BarChoice choice;
  for (;;) {
    Draw(m);
    const KeyCode k = ReadCommand(m);
    if (k == key::Enter) {
      choice = {.word = static_cast<int16_t>(m.current), .cancelled = false};
      break;
    }
    if (k == key::Esc) break;
  }
  MouseHide(ui);
  return choice;
}

}  // namespace korva
