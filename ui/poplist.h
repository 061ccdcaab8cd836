// The pop-up list selector: a framed window with a title row, a separator and a
// scrolling column of items; the highlight moves with the cursor keys, the first
// letter of an item or the mouse. It leaves its window on the screen.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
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

struct PopListOptions {
  std::string title{};
  int rows = INT16_MAX;     // item rows shown at once; at most the number of items
  int fore = 15, back = 1;  // the frame, the separator and the items; the highlight the other way
  std::optional<int> titleFore{}, titleBack{};  // the title row; by default as the items
  // A quadrant digit 0-4 (0 the centre) the window is centred in, or "row:col":
  // the row of the frame's top line and the first column inside the frame.
  std::string position = "0";
  bool shadow = false;
  int selected = 1;        // the item highlighted first; outside 1..count the first
  int clockRow = 0;        // the row of a running clock; 0 none
  int32_t blankAfter = 0;  // seconds without input after which the screen is blanked; 0 never
};

// The choice, and the options as the list was shown with them.
struct ListChoice {
  int16_t item = 0;        // the chosen item; 0 when cancelled
  std::string title{};     // centred and padded to the list width
  int16_t rows = 0;        // at most the number of items
  std::string position{};  // a "row:col" in its normalised form; a quadrant as given
  bool shadow = false;     // false when there was no room for it
  int16_t clockRow = 0;    // within 1-25, or 0
};

// Shows `items` (items.at(k - 1) is item k) and waits for a choice: Enter or
// a click on the highlighted item chooses it; Esc, the right button or a click
// beside the frame cancels. The list's window stays on the screen.
ListChoice PopList(Ui& ui, const ListItems& items, const PopListOptions& options);

}  // namespace korva
