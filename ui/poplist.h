// The pop-up list selector: a framed window with a title row, a separator and a
// scrolling column of items; the highlight moves with the cursor keys, the first
// letter of an item or the mouse. It leaves its window on the screen.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/ui.h"

namespace korva {

// The items of a list, item k (k = 1..size()) being at(k - 1): each is asked
// for when it is drawn, so a long list (the names of a directory) is shown from
// where its texts are held, with no copy made for it.
class ListItems {
 public:
  using TextOf = std::string_view (*)(const void* source, size_t item);
  ListItems(const void* source, size_t count, TextOf text)
      : source_(source), count_(count), text_(text) {}
  // Texts held as strings (an array, a vector); they must outlive the list.
  ListItems(std::span<const std::string> texts);  // NOLINT(google-explicit-constructor)
  template <class Texts>
  requires std::convertible_to<const Texts&, std::span<const std::string>> ListItems(
      const Texts& texts)  // NOLINT(google-explicit-constructor)
      : ListItems(std::span<const std::string>(texts)) {}

  size_t size() const { return count_; }
  std::string_view at(size_t item) const { return text_(source_, item); }

 private:
  const void* source_;
  size_t count_;
  TextOf text_;
};

// Shows `items` (items.at(k - 1) is item k, k = 1..count) and waits for a choice.
// In: `selected` is the item to highlight first. Out: the chosen item, 0 when
// cancelled (Esc, the right button, a click beside the frame). Written back: the
// title centred and padded to the list width, rows cut to count, a position
// "row:col" in its normalised form, shadow 0 when there is no room, clockRow
// clamped to 1-25. blankAfter: seconds without input after which the screen is
// blanked (0 never).
void PopList(Ui& ui, std::string& title, int16_t& rows, int16_t count, const ListItems& items,
             int fore, int back, int titleFore, int titleBack, std::string& position,
             int16_t& shadow, int16_t& selected, int16_t& clockRow, int32_t blankAfter);

}  // namespace korva
