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

FileChoice PopDir(Ui& ui, const FileListOptions& options) {
  FileChoice choice{
      .position = options.position,
      .shadow = options.shadow,
      .clockRow = static_cast<int16_t>(options.clockRow),
  };
  std::vector<std::string> names;
  int count = 0;
  FindMatchingFiles(ui, options.pattern, names, count);
  if (count <= 0) return choice;
  choice.found = static_cast<int16_t>(count);

  std::vector<std::string> list;
  list.reserve(names.size());
  for (const std::string& name : names) list.push_back(" " + name);

  const ListChoice chosen = PopList(ui, list,
                                    {.title = options.pattern,
                                     .rows = std::max(options.rows, 1),
                                     .fore = options.fore,
                                     .back = options.back,
                                     .titleFore = options.titleFore,
                                     .titleBack = options.titleBack,
                                     .position = options.position,
                                     .shadow = options.shadow,
                                     .clockRow = options.clockRow});
  if (chosen.item != 0) choice.chosen = list[static_cast<size_t>(chosen.item - 1)];
  choice.position = chosen.position;
  choice.shadow = chosen.shadow;
  choice.clockRow = chosen.clockRow;
  return choice;
}

}  // namespace korva
