// The print menu: the directory in a long and a short form, mailing labels for
// every entry, the call log for a range of dates (on the printer or the screen)
// and, while an entry is selected, its label or envelope.
#pragma once

#include <cstdint>
#include <string>

#include "directory/dirfile.h"
#include "modem/selection.h"
#include "printing/printout.h"
#include "ui/ui.h"

namespace korva {

// What printing keeps for the whole run.
struct PrintingState {
  std::string LogFrom;        // empty (no limit) or "MMDDYYYY"
  std::string LogTo;          // likewise
  bool LogToPrinter = false;  // the call log goes to the printer, else the screen
  PrinterState printer;
};

// The print menu's words CANCEL and SELECTED (the last), as the label menu and
// the jobs leave them for the next pass; the menu's table is checked against them.
constexpr int16_t kPrintCancel = 1;
constexpr int16_t kPrintSelected = 6;

// One visit of the print menu.
struct PrintMenuState {
  int16_t printChoice = 2;    // the bar menu's selection, kept from pass to pass
  int16_t nextHighlight = 0;  // an item to highlight on the next pass, 0 for none
};

// What the print menu works on, lent by the program.
struct PrintContext {
  Ui& ui;
  PrintingState& state;
  const DirectoryState& dir;
  const DeletedStack& deleted;
  Selection& selection;
};

// Runs the print menu until CANCEL; `configPath` is the directory of the call log.
void PrintMenu(PrintContext& c, const std::string& configPath);

// The printing window that stays on the screen while a job prints.
void ShowPrintingWindow(Ui& ui);

// "PRINTER ERROR" for 3 seconds.
void ShowPrinterError(Ui& ui);

// After each entry or line of a job: true when the job was canceled while the
// printer was slow, or when a key or a button asks to abort now; "Printing
// canceled" has been shown either way.
bool AbortRequested(Ui& ui, const PrinterState& printer);

// The last steps of every job: the whole screen the text area again, the main
// handler, the main screen.
void FinishJobScreen(Ui& ui);

}  // namespace korva
