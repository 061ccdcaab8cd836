// The utilities menu: the calendar, the print menu and a command shell.
#pragma once

#include <string>

#include "printing/printmenu.h"

namespace korva {

// Runs the menu until the user leaves it; `configPath` goes to the print menu.
// The main loop redraws its screen afterwards.
void UtilitiesMenu(PrintContext& c, const std::string& configPath);

}  // namespace korva
