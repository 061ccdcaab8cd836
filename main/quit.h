// Quitting: the hand-back to the launcher, and the list of directories the
// programs are looked for in.
#pragma once

#include "main/program.h"

namespace korva {

// Fills the search list: the current directory (an empty entry), then the
// directories of PATH in order, each ending in a separator; 20 entries at most.
int BuildSearchList(Program& p);

// Ends the main program and starts the launcher in its place; never returns.
[[noreturn]] void QuitProgram(Program& p);

}  // namespace korva
