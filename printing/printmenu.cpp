// The print menu and the three directory jobs. Entries are taken in name order;
// each job shows the printing window, puts the printing handler in force and
// tests `ErrCode` after every entry, and every entry can be the last one when a
// key or a button asks to abort.
#include "printing/printmenu.h"

#include <array>

#include "base/text.h"
#include "modem/prefixes.h"
#include "printing/label.h"
#include "printing/printlog.h"
#include "ui/barmenu.h"
#include "ui/console.h"
#include "ui/menutable.h"
#include "ui/msgbox.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr const char* kDirectoryTitle = "K O R V A    D I R E C T O R Y";
constexpr int kLongRule = 136;
constexpr int kPageEnd = 59;  // a page is full when its line count reaches this

// RecNo counts from 1, so RecNo 7 is Entries[6], and it must be at least 1. The loops below pass
// positions 1 to RecordCount - 1.
const DirEntry& EntryInNameOrder(const DirectoryState& dir, int i) {
  return dir.Entries[static_cast<size_t>(dir.SortIndex[static_cast<size_t>(i)].RecNo - 1)];
}

std::string ExpandedPhone(Ui& ui, const DirEntry& e) {
  std::string phone = FieldBytes(e.Phone);
  ExpandPrefixes(phone, ui.settings.Prefixes);
  return phone;
}

// Both trap settings come before the first byte: printer failures go to the handler in force, and
// an ErrCode left by earlier work would stop the job after its first entry.
void BeginJob(Ui& ui) {
  ShowPrintingWindow(ui);
  ui.trap.ErrCode = 0;
  ui.trap.handler = Handler::Printing;
}

// Prints three lines as long as `width` fits the printer line; both listings start `lines` from
// that 3, so a change here must be made there too.
void DirectoryHeading(Ui& ui, PrinterState& pr, int width) {
  const std::string rule(static_cast<size_t>(width), '=');
  PrinterLine(ui, pr, rule);
  // 30 is the length of kDirectoryTitle: width 136 gives column 53, width 80 gives column 25.
  PrinterLineAt(ui, pr, (width - 30) / 2, kDirectoryTitle);
  PrinterLine(ui, pr, rule);
}

// The closing steps of both directory listings: reset and close, the error
// (which leaves SELECTED highlighted), the screen.
void EndListing(Ui& ui, PrinterState& pr, PrintMenuState& m) {
  // Closing can record an error of its own, so ErrCode is looked at only afterwards.
  EndPrinterJob(ui, pr, true);
  if (ui.trap.ErrCode != 0) {
    ShowPrinterError(ui);
    m.nextHighlight = kPrintSelected;
  }
  FinishJobScreen(ui);
}

void PrintLongListing(PrintContext& c, PrintMenuState& m, const std::string&) {
  Ui& ui = c.ui;
  PrinterState& pr = c.state.printer;
  BeginJob(ui);
  // Must precede the heading: at width 80 the 136-character rule would break into 80 and 56
  // characters.
  pr.width = kWideLine;
  PrinterReset(ui, pr);
  // Sent after the reset, since ESC @ returns the printer to its defaults and would undo condensed
  // print.
  PrinterCondensed(ui, pr);
  DirectoryHeading(ui, pr, kLongRule);
  int lines = 3;
  for (int i = 1; i < c.dir.RecordCount; ++i) {
    const DirEntry& e = EntryInNameOrder(c.dir, i);
    // Three columns of 33 and two blanks make 101 characters, within both the rule and the print
    // line.
    const auto column = [](const std::string& text) { return PadOrCut(text, 33); };
    PrinterLine(ui, pr,
                column(FieldBytes(e.Name)) + " " + column(ExpandedPhone(ui, e)) + " " +
                    column(FieldBytes(e.Note)));
    PrinterLine(ui, pr,
                column(FieldBytes(e.Addr1)) + " " + column(FieldBytes(e.Addr2)) + " " +
                    column(FieldBytes(e.Addr3)));
    PrinterLine(ui, pr, std::string(kLongRule, '-'));
    if (ui.trap.ErrCode != 0) break;
    lines += 3;
    // The heading's 3 plus 3 for each entry: the 19th entry brings the count to 60 and turns the
    // page. Line ends sent along with control codes are not counted.
    if (lines >= kPageEnd) {
      PrinterFormFeed(ui, pr);
      DirectoryHeading(ui, pr, kLongRule);
      lines = 3;
    }
    if (AbortRequested(ui, pr)) break;
  }
  // Runs after a break too, so an abort by key still ejects the partly filled page; once the job
  // is canceled, Send drops it.
  PrinterFormFeed(ui, pr);
  EndListing(ui, pr, m);
}

// Leaves pr.width alone: the 80-character rule fits the narrow line as well as the wide one a long
// listing leaves behind.
void PrintShortListing(PrintContext& c, PrintMenuState& m, const std::string&) {
  Ui& ui = c.ui;
  PrinterState& pr = c.state.printer;
  BeginJob(ui);
  PrinterReset(ui, pr);
  DirectoryHeading(ui, pr, kNarrowLine);
  int lines = 3;
  for (int i = 1; i < c.dir.RecordCount; ++i) {
    const DirEntry& e = EntryInNameOrder(c.dir, i);
    PrinterLine(ui, pr, FieldBytes(e.Name) + " " + ExpandedPhone(ui, e));
    lines += 1;
    // The heading's 3 plus one line each: the 56th entry brings the count to 59.
    if (lines >= kPageEnd) {
      PrinterFormFeed(ui, pr);
      DirectoryHeading(ui, pr, kNarrowLine);
      lines = 3;
    }
    if (ui.trap.ErrCode != 0) break;
    if (AbortRequested(ui, pr)) break;
  }
  PrinterFormFeed(ui, pr);
  EndListing(ui, pr, m);
}

void PrintMailingLabels(PrintContext& c, PrintMenuState&, const std::string&) {
  Ui& ui = c.ui;
  PrinterState& pr = c.state.printer;
  BeginJob(ui);
  for (int i = 1; i < c.dir.RecordCount; ++i) {
    const DirEntry& e = EntryInNameOrder(c.dir, i);
    PrintAddressLines(ui, pr, e, 1);
    if (ui.trap.ErrCode != 0) break;
    if (AbortRequested(ui, pr)) {
      ShowMainScreen(ui);
      break;
    }
  }
  // Labels follow one another on a strip: no form feed, no reset.
  EndPrinterJob(ui, pr, false);
  if (ui.trap.ErrCode != 0) ShowPrinterError(ui);
  ShowMainScreen(ui);
}

void PrintSelected(PrintContext& c, PrintMenuState& m, const std::string&) {
  PrintSelectedEntry(c, m);
}

// Empty because the loop in PrintMenu ends by itself once printChoice is kPrintCancel.
void LeavePrintMenu(PrintContext&, PrintMenuState&, const std::string&) {}

// What a word does; `configPath` is the directory of the call log.
using PrintAction = void (*)(PrintContext& c, PrintMenuState& m, const std::string& configPath);

// SELECTED, the last word, is offered only while an entry is selected.
constexpr auto kPrintItems = std::to_array<BarItem<PrintAction>>({
    {"CANCEL", "Cancel and return to main menu", LeavePrintMenu},
    {"DIRECTORY_LONG",
     "Print phone directory: names, addresses and numbers of every directory entry",
     PrintLongListing},
    {"DIRECTORY_SHORT", "Print phone directory: names and numbers only of every directory entry",
     PrintShortListing},
    {"MAILING_LABELS", "Print mailing labels of every directory entry", PrintMailingLabels},
    {"LOG", "Print the call log", PrintCallLog},
    {"SELECTED", "Print address label from selected directory entry only", PrintSelected},
});
// Word numbers count from 1, and the jobs store them in PrintMenuState through these constants, so
// reordering the words without changing the constants stops the build.
static_assert(ItemNumber(kPrintItems, "CANCEL") == kPrintCancel);
static_assert(ItemNumber(kPrintItems, "SELECTED") == kPrintSelected);
// PrintMenu withholds SELECTED by offering one word less, which works only while it is last.
static_assert(kPrintSelected == kPrintItems.size());
static_assert(ItemNumber(kPrintItems, "DIRECTORY_LONG") == PrintMenuState{}.printChoice);

}  // namespace

void ShowPrintingWindow(Ui& ui) {
  const Palette& p = ui.palette;
  ShowMainScreen(ui);
  MakeWindow(ui, {.interior = {13, 18, 13, 62},
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .explode = true,
                  .shadow = true});
  Locate(ui, 13, 18);
  SetColour(ui, p.WindowFore, p.WindowBack);
  Print(ui, "Printing....press any key or button to abort");
}

void ShowPrinterError(Ui& ui) {
  PressAnyKeyBox(ui, "PRINTER ERROR", 3);
}

// The flag is tested first because ActOnPrinterResult has already shown the message; polling then
// would wait for a second key. Call this before EndPrinterJob, which clears the flag.
bool AbortRequested(Ui& ui, const PrinterState& printer) {
  if (printer.canceled) return true;
  if (PollKeyOrButton(ui) == 0) return false;
  ShowPrintingCanceled(ui);
  return true;
}

void FinishJobScreen(Ui& ui) {
  SetTextArea(ui, 1, kScreenRows);
  ui.trap.handler = Handler::Main;
  ShowMainScreen(ui);
}

void PrintMenu(PrintContext& c, const std::string& configPath) {
  Ui& ui = c.ui;
  ShowMainScreen(ui);
  PrintMenuState m;
  do {
    WaitButtonsUp(ui);
    if (m.nextHighlight != 0) m.printChoice = m.nextHighlight;
    const size_t offered = c.dir.SelectedEntry > 0 ? kPrintItems.size() : kPrintItems.size() - 1;
    const BarChoice choice = BarMenu(ui, {.row = 7,
                                          .fore = ui.palette.MenuFore,
                                          .back = ui.palette.MenuBack,
                                          .words = BarWords(std::span(kPrintItems).first(offered)),
                                          .highlight = m.printChoice});
    m.printChoice = choice.word;
    // Cleared before the action runs, because EndListing may set it for the next pass.
    m.nextHighlight = 0;
    if (choice.cancelled) {  // the menu again with CANCEL highlighted
      m.nextHighlight = kPrintCancel;
    } else {
      kPrintItems[static_cast<size_t>(choice.word - 1)].action(c, m, configPath);
    }
  } while (m.printChoice != kPrintCancel);
  // PrintMailingLabels returns without FinishJobScreen, so the printing handler may still be in
  // force here.
  ui.trap.handler = Handler::Main;
}

}  // namespace korva
