#include "main/quit.h"

#include "ui/console.h"

namespace korva {

namespace {

constexpr const char* kLauncherName = "korva";
constexpr int kHandBackFlag = 99;

// The launcher is looked for beside this program first, then along the PATH
// entries of the search list. The current directory is not searched for
// programs, so a program planted there is never started.
void StartLauncher(Program& p) {
  p.os.launchFlag = kHandBackFlag;
  BuildSearchList(p.os, p.search);
  p.dir.file.Close();
  p.os.SerialClose();
  Trap(p.ui, p.os.Exec(p.os.ProgramDir() + kLauncherName, kHandBackFlag));
  for (int i = 1; i < p.search.count; ++i) {
    Trap(p.ui, p.os.Exec(p.search.entries[i] + kLauncherName, kHandBackFlag));
  }
}

}  // namespace

void QuitProgram(Program& p) {
  SetColour(p.ui, p.start.SavedForeground, p.start.SavedBackground);
  Locate(p.ui, 1, 1);
  PrintLine(p.ui, " ");
  HangUp(p.ui, p.modem);
  if (!p.start.RunStandAlone) StartLauncher(p);
  ClearScreen(p.ui);
  EndProgram(p.os, 0, {});
}

}  // namespace korva
