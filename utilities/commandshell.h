// The command shell of the utilities menu.
#pragma once

#include "ui/ui.h"

namespace korva {

// What PROMPT is set to for the shell: before every prompt a line "Type EXIT
// to return to KORVA", then the current directory and ">".
constexpr const char* kShellPrompt = "$_Type EXIT to return to KORVA$_$P$G";

// Starts an interactive command shell and returns when the user ends it; a
// shell that cannot be started is reported and the program goes on. The
// caller redraws its screen afterwards.
void RunCommandShell(Ui& ui);

}  // namespace korva
