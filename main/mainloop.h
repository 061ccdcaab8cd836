// The main loop of the main program.
#pragma once

#include "main/program.h"

namespace korva {

// Runs the directory choice, the load and the main menu until the user quits
// (which does not return). Returns only for "Try again" in the drive-not-ready
// box, which starts the program afresh.
bool MainLoop(Program& p);

}  // namespace korva
