// A framed one-line message in the middle of the screen.
#pragma once

#include <string>

#include "ui/ui.h"

namespace korva {

// Shows `text` in a box on the main screen for `seconds` (Esc or the right
// button end it early), or until a key or button when `seconds` is 0.
void PressAnyKeyBox(Ui& ui, const std::string& text, float seconds);

}  // namespace korva
