/*
 * Shows a bar of utilities and runs the action of the word chosen, looked up by its number in one
 * table. An action's result steers the loop: true brings the menu back with the same word
 * highlighted, false returns to the caller. Cancelling the bar does not leave; it only moves the
 * highlight to CANCEL.
 */
#include "utilities/utilmenu.h"

#include <array>

#include "ui/barmenu.h"
#include "ui/menutable.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "utilities/calendarkeys.h"
#include "utilities/commandshell.h"

namespace korva {

namespace {

// What a word does; true when the menu comes back after it.
using UtilityAction = bool (*)(PrintContext& c, const std::string& configPath);

bool ShowCalendar(PrintContext& c, const std::string&) {
  CalendarForToday(c.ui);
  return true;  // the menu again, CALENDAR highlighted
}

bool OpenPrintMenu(PrintContext& c, const std::string& configPath) {
  PrintMenu(c, configPath);
  return false;
}

bool OpenShell(PrintContext& c, const std::string&) {
  RunCommandShell(c.ui);
  return false;
}

bool Leave(PrintContext&, const std::string&) {
  return false;
}

// BarMenu's word numbers index this table, so order matters; the text "CANCEL" is also looked up
// by UtilitiesMenu and must match there.
constexpr auto kUtilities = std::to_array<BarItem<UtilityAction>>({
    {"CALENDAR", "Display a calendar", ShowCalendar},
    {"PRINT", "Print phone directory or log", OpenPrintMenu},
    {"SHELL", "Shell to DOS", OpenShell, 1},
    {"CANCEL", "Cancel and return to main menu", Leave},
});

}  // namespace

void UtilitiesMenu(PrintContext& c, const std::string& configPath) {
  Ui& ui = c.ui;
  // Once is enough, as CalendarForToday, behind the one action that returns here, redraws the main
  // screen itself.
  ShowMainScreen(ui);
  int highlight = 1;
  for (;;) {
    WaitButtonsUp(ui);
    const BarChoice choice = BarMenu(ui, {.row = 7,
                                          .fore = ui.palette.MenuFore,
                                          .back = ui.palette.MenuBack,
                                          .words = BarWords(kUtilities),
                                          .highlight = highlight});
    if (choice.cancelled) {  // the menu again with CANCEL highlighted
      highlight = ItemNumber(kUtilities, "CANCEL");
      continue;
    }
    highlight = choice.word;
    // Words count from 1, so CALENDAR, word 1, is entry 0.
    if (!kUtilities[static_cast<size_t>(choice.word - 1)].action(c, configPath)) return;
  }
}

}  // namespace korva
