// The bar menu: one line of single-word choices across the screen, with a line
// under it that describes the highlighted choice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.h"

namespace korva {

// A word of a bar menu and the line that describes it while it is highlighted.
struct BarWord {
  std::string word;
  std::string description;
  int gap = 2;  // blanks between this word and the next
};

// A row of a menu's table: the word, its description and what choosing it
// does, in whatever form the menu's owner carries it out.
template <typename Action>
struct BarItem {
  std::string_view word;
  std::string_view description;
  Action action;
  int gap = 2;  // blanks between this word and the next
};

// The words of a menu's table (any range of BarItem), in its order.
template <typename Items>
std::vector<BarWord> BarWords(const Items& items) {
  std::vector<BarWord> words;
  for (const auto& item : items) {
    words.push_back({std::string(item.word), std::string(item.description), item.gap});
  }
  return words;
}

struct BarMenuOptions {
  int row = 1;
  int fore = 0, back = 7;  // the words in fore on back, the highlighted one the other way
  std::vector<BarWord> words;
  int highlight = 1;  // the word highlighted first; outside 1..count the first
};

struct BarChoice {
  int16_t word = 0;       // the chosen word's number from 1; 0 when cancelled
  bool cancelled = true;  // Esc, the right button, a click off the menu row
};

// Shows the words on `row` from column 2, cut to 78 columns with a blank at
// each end, and the description of the highlighted word on row + 1, and waits
// for a choice. Without words it is a cancel.
BarChoice BarMenu(Ui& ui, const BarMenuOptions& options);

}  // namespace korva
