// Choosing menu items by their text, so that a test does not depend on where an
// item stands: a list's item by its place in the program's table of the list
// (Home, then Down to it), a bar menu's word by the words the screen shows.
#pragma once

#include <string>
#include <vector>

#include "tests/fake_platform.h"

namespace korva::testing {

// The number from 1 of `text` among a list's `items`; a failure, and 0, when
// it is none of them.
int NumberOf(const std::vector<std::string>& items, const std::string& text);

// Scripts the keys that choose `text` from a pop-up list of `items`.
void ChooseFromList(FakePlatform& os, const std::vector<std::string>& items,
                    const std::string& text,
                    FakePlatform::Where where = FakePlatform::Where::current());

// The word the bar menu on `row` highlights, "" for none.
std::string BarHighlight(const FakePlatform& os, int row);

// Chooses `word` of the bar menu on `row`: when the menu waits, the Right or
// Left keys that reach it from the highlighted word, as the screen shows them,
// then Enter (scripted, so that a check after it waits for what it opens).
void ChooseOnBar(FakePlatform& os, int row, const std::string& word,
                 FakePlatform::Where where = FakePlatform::Where::current());

}  // namespace korva::testing
