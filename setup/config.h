// The settings file "KORVA.CFG": 21 lines of numbers and quoted texts.
#pragma once

#include <string>
#include <vector>

#include "base/settings.h"
#include "ui/ui.h"

namespace korva {

// Reads configPath + "KORVA.CFG" into the settings, telling the user when it is
// missing or unreadable (the settings then keep their values), when it could
// not be read whole (FileNotReadWhole), and which lines held texts cut to 255
// characters.
void ReadSettings(Ui& ui, Settings& settings, const std::string& configPath);

// Writes all settings to `fileName`, replacing the file whole (through a
// temporary file, so a failure leaves the old one as it was); a file that was
// not read whole is not replaced, and the user is told.
void WriteSettings(Ui& ui, const Settings& settings, const std::string& fileName);

// The file's items into the settings, with their corrections; items the file
// lacks leave their settings alone, and a text is kept up to 255 characters
// (the lines of those cut go to `cutLines`). False when the file ended early.
bool ParseSettings(const std::string& bytes, Settings& settings,
                   std::vector<int>* cutLines = nullptr);
// The file's 21 lines for the settings.
std::string FormatSettings(const Settings& settings);

}  // namespace korva
