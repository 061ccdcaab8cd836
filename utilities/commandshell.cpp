#include "utilities/commandshell.h"

#include "ui/console.h"
#include "ui/msgbox.h"

namespace korva {

void RunCommandShell(Ui& ui) {
  ShowCursor(ui, true);
  SetCursorShape(ui, CursorShape::Block);
  SetColour(ui, 15, 0);
  ClearScreen(ui);
  ui.trap.handler = Handler::Shell;
  // It stays set for the rest of the run, so later shells show it too.
  ui.os.SetEnv("PROMPT", kShellPrompt);
  ui.trap.ErrCode = 0;
  Trap(ui, ui.os.RunShell());
  if (ui.trap.ErrCode != 0) PressAnyKeyBox(ui, "Not enough memory for SHELL", 4);
  ui.trap.handler = Handler::Main;
}

}  // namespace korva
