// The file list pop-up: the files that match a wildcard pattern, in a pop-up list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/ui.h"

namespace korva {

struct FileListOptions {
  std::string pattern{};  // drive, path and wildcard name; also the list's title
  int rows = 10;
  int fore = 15, back = 1;  // the list's colours, as PopList takes them
  std::optional<int> titleFore{}, titleBack{};
  std::string position = "0";  // as PopList takes it
  bool shadow = false;
  int clockRow = 0;
};

struct FileChoice {
  // The number of files found; 0 when none matched or the search failed, and
  // then nothing was shown. A failed search is also recorded in the error trap
  // (err::DiskNotReady when the drive is not ready).
  int16_t found = 0;
  std::string chosen{};    // a blank and the chosen file's name; empty when none was chosen
  std::string position{};  // as PopList wrote them back
  bool shadow = false;
  int16_t clockRow = 0;
};

// Lists the files matching the pattern (ordinary files, in the order the
// directory gives them) with PopList and lets the user pick one.
FileChoice PopDir(Ui& ui, const FileListOptions& options);

}  // namespace korva
