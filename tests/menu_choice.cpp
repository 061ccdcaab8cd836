/*
 * Turns an item's text into the keystrokes that choose it on the fake platform. For a pop-up list
 * the place comes from the caller's table, so the keys are scripted at once. For a bar menu it
 * comes from the screen, so ChooseOnBar reads the bar in a scripted step, once the program has
 * drawn it. A text that is not found becomes a test failure.
 */
#include "tests/menu_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace korva::testing {

namespace {

// A bar menu as the screen shows it: its words from column 2, in the menu's
// colours or the highlight's (the same, the other way round), and the number
// from 1 of the highlighted one (0 for none).
struct BarOnScreen {
  std::vector<std::string> words;
  int highlighted = 0;
};

BarOnScreen ReadBar(const FakePlatform& os, int row) {
  const uint8_t normal = os.Attr(row, 1);
  // Swapping the two nibbles turns the colours round: 0x17 gives 0x71. Column 1 sets the normal
  // colours, so it must not be highlighted itself.
  const uint8_t highlight = static_cast<uint8_t>((normal >> 4) | (normal << 4));
  const auto inMenu = [&](int col) {
    return col <= kScreenCols && (os.Attr(row, col) == normal || os.Attr(row, col) == highlight);
  };
  BarOnScreen bar;
  for (int col = 2; inMenu(col); ++col) {
    if (os.Text(row, col, 1) == " ") continue;
    if (os.Attr(row, col) == highlight) bar.highlighted = static_cast<int>(bar.words.size()) + 1;
    std::string word;
    for (; inMenu(col) && os.Text(row, col, 1) != " "; ++col) word += os.Text(row, col, 1);
    bar.words.push_back(word);
  }
  return bar;
}

}  // namespace

int NumberOf(const std::vector<std::string>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) return static_cast<int>(i) + 1;
  }
  ADD_FAILURE() << "no item '" << text << "' in the list";
  return 0;
}

void ChooseFromList(FakePlatform& os, const std::vector<std::string>& items,
                    const std::string& text, FakePlatform::Where where) {
  os.Key(key::Home, where);
  // The third item takes two Downs; for an unknown text NumberOf gives 0, so none is sent.
  for (int k = 1; k < NumberOf(items, text); ++k) os.Key(key::Down, where);
  os.Key(key::Enter, where);
}

std::string BarHighlight(const FakePlatform& os, int row) {
  const BarOnScreen bar = ReadBar(os, row);
  return bar.highlighted == 0 ? "" : bar.words[static_cast<size_t>(bar.highlighted - 1)];
}

void ChooseOnBar(FakePlatform& os, int row, const std::string& word, FakePlatform::Where where) {
  os.Then(
      [&os, row, word] {
        const BarOnScreen bar = ReadBar(os, row);
        const auto at = std::find(bar.words.begin(), bar.words.end(), word);
        if (at == bar.words.end() || bar.highlighted == 0) {
          ADD_FAILURE() << "no word '" << word << "' or no highlight on row " << row << ": '"
                        << os.Row(row) << "'";
          return;
        }
        // From word 1 to word 3 this is 2, two Rights; from 3 back to 1 it is -2, two Lefts.
        const int moves = static_cast<int>(at - bar.words.begin()) + 1 - bar.highlighted;
        for (int i = 0; i < std::abs(moves); ++i)
          os.keys.push_back(moves > 0 ? key::Right : key::Left);
      },
      where);
  os.Key(key::Enter, where);
}

}  // namespace korva::testing
