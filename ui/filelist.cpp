#include "ui/filelist.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "ui/poplist.h"

namespace korva {

namespace {

constexpr size_t kMostItems = INT16_MAX;

// The names of the matching files, in the order the directory gives them;
// count is their number, 0 for none, -1 when the search failed.
void FindMatchingFiles(Ui& ui, const std::string& pattern, std::vector<std::string>& names,
                       int& count) {
  // The host's search lists ordinary files only, which is all the mask of 0
  // the program passes asks for.
  if (int error = FindFiles(ui.os, pattern, names); error != 0) {
    names.clear();
    count = -1;
    Trap(ui, error);
    return;
  }
  if (names.size() > kMostItems) names.resize(kMostItems);
  count = static_cast<int>(names.size());
}

}  // namespace

void PopDir(Ui& ui, const std::string& pattern, int rows, int fore, int back, int titleFore,
            int titleBack, std::string& position, int16_t& shadow, int16_t& attributes,
            std::string& result, int16_t& clockRow, int16_t& status) {
  status = 0;
  std::vector<std::string> names;
  int count = 0;
  FindMatchingFiles(ui, pattern, names, count);
  if (count <= 0) {
    attributes = 0;
    result.clear();
    status = -2;
    return;
  }
  attributes = static_cast<int16_t>(count);

  std::vector<std::string> list;
  list.reserve(names.size());
  for (const std::string& name : names) list.push_back(" " + name);

  std::string title = pattern;
  int16_t shownRows = static_cast<int16_t>(std::clamp(rows, 1, static_cast<int>(INT16_MAX)));
  int16_t selected = 1;
  PopList(ui, title, shownRows, static_cast<int16_t>(count), list, fore, back, titleFore, titleBack,
          position, shadow, selected, clockRow, 0);
  result.clear();
  if (selected != 0) result = list[static_cast<size_t>(selected - 1)];
}

}  // namespace korva
