// The main loop of the main program.
#pragma once

#include <string>
#include <vector>

#include "main/program.h"

namespace korva {

// Runs the directory choice, the load and the main menu until the user quits
// (which does not return). Returns only for "Try again" in the drive-not-ready
// box, which starts the program afresh.
bool MainLoop(Program& p);

// The texts of the main menu's items, in the order shown: item k stands on row 9 + k.
std::vector<std::string> MainMenuItems();

}  // namespace korva
