// The six-row title bar and the main screen every screen starts from.
#pragma once

#include <string>

#include "ui/ui.h"

namespace korva {

void TitleBar(Ui& ui, const std::string& text);
// Clears the screen in the background colour, paints the title bar with the
// program's name and version and prints today's date at row 3, column 3.
void ShowMainScreen(Ui& ui);

}  // namespace korva
