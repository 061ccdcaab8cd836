// Menus as tables: each menu is a constant array of its items in the order
// shown, and its texts, descriptions and what each item does all come from
// there. A list's rows have a `text`, a bar menu's words a `word`; a choice is
// the item's number from 1, as the pop-up list and the bar menu count them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/poplist.h"

namespace korva {

// A row of a list menu's table: its text and what choosing it does.
template <typename Action>
struct ListItem {
  std::string_view text;
  Action action;
};

namespace menu_table {
// Not constexpr: a lookup of a name the table lacks does not compile.
int16_t NoItemOfThatName();

template <typename Item>
constexpr std::string_view NameOf(const Item& item) {
  if constexpr (requires { item.word; }) {
    return item.word;
  } else {
    return item.text;
  }
}
}  // namespace menu_table

// The number from 1 of the item `name` of `table`, found when the program is built.
template <typename Table>
consteval int16_t ItemNumber(const Table& table, std::string_view name) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (menu_table::NameOf(table[i]) == name) return static_cast<int16_t>(i + 1);
  }
  return menu_table::NoItemOfThatName();
}

// The texts of a table's rows as the items of a pop-up list; the table must
// outlive the list.
template <typename Table>
ListItems ListOf(const Table& table) {
  using Item = typename Table::value_type;
  return ListItems(table.data(), table.size(), [](const void* source, size_t i) {
    return std::string_view(static_cast<const Item*>(source)[i].text);
  });
}

// The names of a table's items, in its order.
template <typename Table>
std::vector<std::string> NamesOf(const Table& table) {
  std::vector<std::string> names;
  for (const auto& item : table) names.emplace_back(menu_table::NameOf(item));
  return names;
}

}  // namespace korva
