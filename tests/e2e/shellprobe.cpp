// shellprobe: the command shell through the real Linux platform, for
// tests/e2e/shell_test.sh. While a shell runs it holds what kv63 holds: the
// directory file SAMPLE.DIR open for reading and writing, and the serial line
// of COM1 (KORVA_COM1). Its screen offers "s" for the shell and "q" to end.
#include "platform/files.h"
#include "platform/linux_platform.h"
#include "ui/title.h"
#include "ui/ui.h"
#include "ui/wait.h"
#include "ui/windows.h"
#include "utilities/commandshell.h"

int main(int argc, char** argv) {
  using namespace korva;
  std::unique_ptr<Platform> os = MakeLinuxPlatform(argc, argv);
  StandAloneUi standAlone(*os);
  standAlone.settings.SoundOn = 0;
  Ui& ui = standAlone.ui;
  HostFile directory;
  const int opened = OpenFile(*os, "SAMPLE.DIR", FileMode::Random, directory);
  const int line = os->SerialOpen(1, "COM1:1200 ,,,,OP6000");
  for (;;) {
    ShowMainScreen(ui);
    ShowMessage(ui, "PROBE: s for the shell, q to quit (file " + std::to_string(opened) +
                        ", line " + std::to_string(line) + ")");
    const KeyCode k = WaitKeyOrButton(ui);
    if (k == 's') RunCommandShell(ui);
    if (k == 'q') EndProgram(*os, 0, {});
  }
}
