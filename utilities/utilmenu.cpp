#include "utilities/utilmenu.h"

#include <array>

#include "ui/barmenu.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "utilities/calendarkeys.h"
#include "utilities/commandshell.h"

namespace korva {

namespace {

enum UtilityItem : int16_t { kCalendar = 1, kPrint, kShell, kCancel };

const std::array<std::string, 4> kDescriptions = {"Display a calendar",
                                                  "Print phone directory or log", "Shell to DOS",
                                                  "Cancel and return to main menu"};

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
        RunCommandShell(ui);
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
