// The screen behind "EDIT PREFIXES": the ten dial prefixes, edited one at a
// time and kept only when saved.
#pragma once

#include <string>

#include "ui/ui.h"

namespace korva {

// Lets the user edit the prefixes A to J; SAVE writes all settings to
// `configFile`, CANCEL and QUIT bring back the prefixes as they were on entry.
void EditPrefixes(Ui& ui, Settings& settings, const std::string& configFile);

}  // namespace korva
