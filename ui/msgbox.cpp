#include "ui/msgbox.h"

#include "ui/beeps.h"
#include "ui/console.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

void PressAnyKeyBox(Ui& ui, const std::string& text, float seconds) {
  ShowMainScreen(ui);
  // The frame takes a column on each side: a longer text is cut so the box
  // stays on the screen.
  const std::string shown = text.substr(0, kScreenCols - 4);
  const int length = static_cast<int>(shown.size());
  const int left = 40 - length / 2;
  const int right = left + length + 1;
  ErrorBeep(ui);
  const Palette& p = ui.palette;
  MakeWindow(ui, {.interior = {13, left, 13, right},
                  .fore = p.BoxBack,
                  .back = p.WindowBack,
                  .explode = true,
                  .shadow = true});
  Locate(ui, 13, left + 1);
  SetColour(ui, p.WindowFore, p.WindowBack);
  Print(ui, shown);
  if (seconds != 0) {
    WaitOrEscape(ui, seconds);
    return;
  }
  ShowMessage(ui, "Press any key to continue");
  WaitKeyOrButton(ui);
}

}  // namespace korva
