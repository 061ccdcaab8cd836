#include "utilities/utilmenu.h"

#include <array>

#include "ui/menu123.h"
#include "ui/msgbox.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "utilities/keycal.h"

namespace korva {

namespace {

enum UtilityItem : int16_t { kCalendar = 1, kPrint, kShell, kCancel };

const std::array<std::string, 4> kDescriptions = {"Display a calendar",
                                                  "Print phone directory or log", "Shell to DOS",
                                                  "Cancel and return to main menu"};

// The command shell is not part of this build yet: the item stays in the menu
// and says so.
void NotBuiltYet(Ui& ui, const std::string& what) {
  PressAnyKeyBox(ui, what + " is not built yet", 2);
}

}  // namespace

void UtilitiesMenu(PrintContext& c, const std::string& configPath) {
  Ui& ui = c.ui;
  ShowMainScreen(ui);
  int16_t selection = kCalendar, nextHighlight = 0;
  for (;;) {
    WaitButtonsUp(ui);
    if (nextHighlight != 0) selection = nextHighlight;
    nextHighlight = 0;
    std::string menu = "CALENDAR  PRINT  SHELL CANCEL";
    int16_t count = 0, cancelled = 0;
    BarMenu(ui, menu, 7, ui.palette.MenuFore, ui.palette.MenuBack, count, kDescriptions, selection,
            cancelled);
    switch (selection) {
      case kCalendar:
        CalendarForToday(ui);
        break;  // the menu again, CALENDAR highlighted
      case kPrint:
        PrintMenu(c, configPath);
        return;
      case kShell:
        NotBuiltYet(ui, "SHELL");
        return;
      case kCancel:
        return;
      default:  // Esc: the menu again with CANCEL highlighted
        nextHighlight = kCancel;
        break;
    }
  }
}

}  // namespace korva
