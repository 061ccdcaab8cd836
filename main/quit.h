// Quitting: the hand-back to the launcher.
#pragma once

#include "main/program.h"

namespace korva {

// Ends the main program and starts the launcher in its place; never returns.
[[noreturn]] void QuitProgram(Program& p);

}  // namespace korva
