// The pop-up list selector: a framed window with a title row, a separator and a
// scrolling column of items; the highlight moves with the cursor keys, the first
// letter of an item or the mouse. It leaves its window on the screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/ui.h"

namespace korva {

// Shows `items` (items[k - 1] is item k, k = 1..count) and waits for a choice.
// In: `selected` is the item to highlight first. Out: the chosen item, 0 when
// cancelled (Esc, the right button, a click beside the frame). Written back: the
// title centred and padded to the list width, rows cut to count, a position
// "row:col" in its normalised form, shadow 0 when there is no room, clockRow
// clamped to 1-25. blankAfter: seconds without input after which the screen is
// blanked (0 never).
void PopList(Ui& ui, std::string& title, int16_t& rows, int16_t count,
             std::span<const std::string_view> items, int fore, int back, int titleFore,
             int titleBack, std::string& position, int16_t& shadow, int16_t& selected,
             int16_t& clockRow, int32_t blankAfter);
// The same for items held as strings (menus and other short lists).
void PopList(Ui& ui, std::string& title, int16_t& rows, int16_t count,
             std::span<const std::string> items, int fore, int back, int titleFore, int titleBack,
             std::string& position, int16_t& shadow, int16_t& selected, int16_t& clockRow,
             int32_t blankAfter);

}  // namespace korva
