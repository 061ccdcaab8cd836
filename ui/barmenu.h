// The bar menu: one line of single-word choices across the screen, with a line
// under it that describes the highlighted choice.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/ui.h"

namespace korva {

// Shows the words of `choices` on `row` and descriptions[k - 1] of the
// highlighted word k on row + 1, and waits for a choice. Written back: choices
// trimmed, cut to 78 characters and with a blank at each end; count, the number
// of words. In: selected is the word to highlight first (outside 1..count, the
// first). Out: selected is the chosen word, 0 when cancelled (Esc, the right
// button, a click off the menu row), and cancelled -1 when cancelled, else 0.
// The normal colours are back x 16 + fore and the highlight fore x 16 + back.
void BarMenu(Ui& ui, std::string& choices, int row, int fore, int back, int16_t& count,
             std::span<const std::string> descriptions, int16_t& selected, int16_t& cancelled);

}  // namespace korva
