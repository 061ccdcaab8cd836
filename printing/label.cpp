/*
 * Prints the selected directory entry's address as a mailing label or an envelope, and edits the
 * return address that envelopes carry. PrintSelectedEntry waits for F10, then runs a bar menu
 * whose table entries lead to one shared print routine; the loop repeats until CANCEL or a printer
 * error. Choices and errors travel back to the print menu through PrintMenuState.
 * EditReturnAddress works directly on the settings, which the next envelope reads.
 */
#include "printing/label.h"

#include <array>

#include "base/text.h"
#include "ui/barmenu.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/menutable.h"
#include "ui/msgbox.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr int kLabelIndent = 1;
constexpr int kEnvelopeIndent = 32;
// Both columns belong to the field: 56 - 25 + 1 = 32 characters.
constexpr int kAddressLeft = 25, kAddressRight = 56, kAddressWidth = 32;

// One label or envelope as one printer job. A failed line does not stop the
// rest: every failure is recorded and skipped, then reported once.
void PrintOneAddress(PrintContext& c, PrintMenuState& m, bool envelope) {
  Ui& ui = c.ui;
  PrinterState& pr = c.state.printer;
  // Cleared before the first line, so that the tests below see only this job's failures.
  ui.trap.ErrCode = 0;
  ui.trap.handler = Handler::Printing;
  if (envelope) {
    // The return address goes out as typed: UpperCaseLabels affects only the entry's lines. With
    // the four empty lines, the entry's name lands on the ninth line.
    for (const std::string& line : ui.settings.ReturnAddress) PrinterLine(ui, pr, line);
    for (int i = 0; i < 4; ++i) PrinterLine(ui, pr, "");
  }
  // SelectedEntry counts from 0 and is not checked here, so the caller must have a valid entry
  // selected.
  const DirEntry& e = c.dir.Entries[static_cast<size_t>(c.dir.SelectedEntry)];
  PrintAddressLines(ui, pr, e, envelope ? kEnvelopeIndent : kLabelIndent);
  // After a failed line the printer gets the reset, within the same job.
  EndPrinterJob(ui, pr, ui.trap.ErrCode != 0);
  // Tested again after the job's end, so an error recorded while ending it is reported too.
  if (ui.trap.ErrCode == 0) return;
  ShowPrinterError(ui);
  // A value other than 0 also makes PrintSelectedEntry leave its menu loop.
  m.nextHighlight = kPrintSelected;
  FinishJobScreen(ui);
}

void PrintLabel(PrintContext& c, PrintMenuState& m) {
  PrintOneAddress(c, m, false);
}

void PrintEnvelope(PrintContext& c, PrintMenuState& m) {
  PrintOneAddress(c, m, true);
}

// Nothing to do here: the loop in PrintSelectedEntry ends on the item's number.
void LeaveLabelMenu(PrintContext&, PrintMenuState&) {}

using LabelAction = void (*)(PrintContext& c, PrintMenuState& m);

constexpr auto kLabelItems = std::to_array<BarItem<LabelAction>>({
    {"CANCEL", "Cancel and return to main menu", LeaveLabelMenu},
    {"MAILING_LABEL", "Print mailing label", PrintLabel},
    {"ENVELOPE", "Address an envelope", PrintEnvelope},
});
// CANCEL in the label menu leaves the print menu too: the same choice ends both.
constexpr int16_t kLabelCancel = ItemNumber(kLabelItems, "CANCEL");
// Both menus share printChoice, so their CANCEL numbers must agree; moving CANCEL in one table
// alone stops the build here.
static_assert(kLabelCancel == kPrintCancel);

// After any other key, EditAddressLines calls EditLine again on the same line.
bool EndsReturnAddressLine(KeyCode k) {
  return k == key::Enter || k == key::Esc || k == key::Up || k == key::Down || k == key::F10;
}

void DrawReturnAddress(Ui& ui, const std::array<std::string, 4>& lines) {
  const Palette& p = ui.palette;
  SetColour(ui, p.WindowFore, p.WindowBack);
  MakeWindow(ui, {.interior = {12, kAddressLeft, 15, kAddressRight},
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .shadow = true,
                  .title = "RETURN ADDRESS"});
  for (int n = 1; n <= 4; ++n) {
    Locate(ui, 11 + n, kAddressLeft);
    Print(ui, lines[static_cast<size_t>(n - 1)].substr(0, kAddressWidth));
  }
  ShowCursor(ui, false);
}

// Edits the lines until Esc (true) or F10 (false, to clear them).
bool EditAddressLines(Ui& ui, std::array<std::string, 4>& lines) {
  int current = 1;
  for (;;) {
    std::string& line = lines[static_cast<size_t>(current - 1)];
    Locate(ui, 11 + current, kAddressLeft);
    KeyCode k = 0;
    do {
      EditLine(ui, line, kAddressLeft, kAddressRight, k);
    } while (!EndsReturnAddressLine(k));
    if (k == key::Esc) return true;
    // Padded to the full 32 columns, so that blanks overwrite what a longer text left on the
    // screen.
    std::string shown = line.substr(0, kAddressWidth);
    shown.resize(kAddressWidth, ' ');
    Locate(ui, 11 + current, kAddressLeft);
    Print(ui, shown);
    if (k == key::F10) return false;
    // The lines form a ring: Up from 1 goes to 4, while Enter or Down takes 2 to 3 and 4 to 4 % 4
    // + 1 = 1.
    current = k == key::Up ? (current == 1 ? 4 : current - 1) : current % 4 + 1;
  }
}

}  // namespace

void PrintAddressLines(Ui& ui, PrinterState& printer, const DirEntry& entry, int indent) {
  // An empty field still takes its line, so every address is six lines long, counting the two
  // empty ones.
  for (const Field* f : {&entry.Name, &entry.Addr1, &entry.Addr2, &entry.Addr3}) {
    std::string text = FieldBytes(*f);
    if (ui.settings.UpperCaseLabels != 0) text = UpperCase(text);
    PrinterLineAt(ui, printer, indent, text);
  }
  PrinterLine(ui, printer, "");
  PrinterLine(ui, printer, "");
}

void PrintSelectedEntry(PrintContext& c, PrintMenuState& m) {
  Ui& ui = c.ui;
  ShowMainScreen(ui);
  ShowMessage(ui, "Press F10 or right mouse button to print");
  ShowSelection(ui, c.dir, c.deleted, c.selection, PrefixLetters::Expanded);
  if (WaitKeyOrButton(ui) != key::F10) {
    ShowMainScreen(ui);
    return;
  }
  do {
    ShowMessage(ui, "");
    const BarChoice choice = BarMenu(ui, {.row = 7,
                                          .fore = ui.palette.MenuFore,
                                          .back = ui.palette.MenuBack,
                                          .words = BarWords(kLabelItems),
                                          .highlight = m.printChoice});
    // Stored even when the menu was cancelled, because the loop condition reads it and the next
    // pass highlights it.
    m.printChoice = choice.word;
    if (!choice.cancelled) {
      // Menu words count from 1 and the table from 0: MAILING_LABEL is word 2, at index 1.
      kLabelItems[static_cast<size_t>(choice.word - 1)].action(c, m);
      if (m.nextHighlight != 0) return;  // a printer error: back to the print menu
    }
  } while (m.printChoice != kLabelCancel);  // which also ends the print menu
  ShowMainScreen(ui);
}

void EditReturnAddress(Ui& ui) {
  // A reference, so each edit changes the settings at once and Esc keeps it.
  std::array<std::string, 4>& returnAddress = ui.settings.ReturnAddress;
  ShowMainScreen(ui);
  ShowMessage(ui, "Enter or edit return address;   F10 to clear, ESC when done");
  for (;;) {
    DrawReturnAddress(ui, returnAddress);
    if (EditAddressLines(ui, returnAddress)) return;
    returnAddress = {};  // F10: all four lines cleared at once
  }
}

}  // namespace korva
