// The program information screen behind "PROGRAM INFO".
#pragma once

#include "ui/ui.h"

namespace korva {

// Draws the screen (version, what KORVA is, the command line and the settings
// it reads) and returns at once; the caller waits and redraws.
void ShowProgramInfo(Ui& ui);

}  // namespace korva
