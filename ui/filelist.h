// The file list pop-up: the files that match a wildcard pattern, in a pop-up list.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace korva {

// Lists the files matching `pattern` (drive, path and wildcard name; also the
// list's title) with PopList and lets the user pick one. `rows`, the colours,
// `position`, `shadow` and `clockRow` are handed to PopList as it takes them.
// attributes: in, the search attribute mask (low byte; 0 for ordinary files);
// out, the number of files found. result: a blank followed by the chosen file
// name, empty when nothing was chosen or found. status: 0, or -2 when no file
// matched or the search failed; a failed search is also recorded in the error
// trap (71 when the drive is not ready).
void PopDir(Ui& ui, const std::string& pattern, int rows, int fore, int back, int titleFore,
            int titleBack, std::string& position, int16_t& shadow, int16_t& attributes,
            std::string& result, int16_t& clockRow, int16_t& status);

}  // namespace korva
