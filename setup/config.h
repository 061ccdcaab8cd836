// The settings file "KORVA.CFG": 21 lines of numbers and quoted texts.
#pragma once

#include <string>

#include "setup/settings.h"
#include "ui/ui.h"

namespace korva {

// Reads configPath + "KORVA.CFG" into the settings, telling the user when it is
// missing or unreadable (the settings then keep their values).
void ReadSettings(Ui& ui, Settings& settings, const std::string& configPath);

// Writes all settings to `fileName`, replacing the file whole.
void WriteSettings(Ui& ui, const Settings& settings, const std::string& fileName);

}  // namespace korva
