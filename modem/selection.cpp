/*
 * Resolves the current selection into name, address, phone and note texts, draws them in a framed
 * panel, and handles the typing of a number. The directory's SelectedEntry decides the source: a
 * positive index names an entry, and special codes stand for a typed number, a blank entry or one
 * being restored. The caller's Selection carries the texts between calls, so a typed number has to
 * be in its phone field before the panel is shown.
 */
#include "modem/selection.h"

#include "base/text.h"
#include "modem/prefixes.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/msgbox.h"
#include "ui/title.h"
#include "ui/windows.h"

namespace korva {

namespace {

void TakeEntry(Selection& sel, const DirEntry& e) {
  sel.name = FieldText(e.Name);
  sel.addr1 = FieldText(e.Addr1);
  sel.addr2 = FieldText(e.Addr2);
  sel.addr3 = FieldText(e.Addr3);
  sel.phone = FieldText(e.Phone);
  sel.note = FieldText(e.Note);
}

// An index past the end of the list, or a code not tested here, leaves `sel` as it was.
void FillSelection(const DirectoryState& dir, const DeletedStack& deleted, Selection& sel) {
  const int16_t k = dir.SelectedEntry;
  if (k > 0 && static_cast<size_t>(k) < dir.Entries.size()) {
    TakeEntry(sel, dir.Entries[k]);
  } else if (k == kSelectedTypedNumber) {
    // The new value is built in full before it is assigned, so the typed phone number survives
    // while the other fields are replaced.
    sel = {"Number from Keyboard", "", "", "", sel.phone, ""};
  } else if (k == kSelectedNewEntry) {
    sel = {};
  } else if (k == kSelectedRestoredEntry) {
    TakeEntry(sel, deleted.slots[0]);
  }
}

void PrintAt(Ui& ui, int row, int col, const std::string& text) {
  Locate(ui, row, col);
  Print(ui, text);
}

}  // namespace

void ShowSelection(Ui& ui, const DirectoryState& dir, const DeletedStack& deleted, Selection& sel,
                   PrefixLetters letters) {
  FillSelection(dir, deleted, sel);
  // This changes sel.phone itself. A directory entry is copied afresh on the next call, but a
  // typed number stays expanded.
  if (letters == PrefixLetters::Expanded) ExpandPrefixes(sel.phone, ui.settings.Prefixes);
  const Palette& p = ui.palette;
  MakeWindow(ui, {.interior = {11, 39, 17, 78},
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .shadow = true,
                  .title = " S E L E C T E D    N U M B E R "});
  SetColour(ui, p.DataFore, p.WindowBack);
  // A value longer than the window (an expanded number can be) is cut at the
  // window's right border, so the frame stays whole.
  constexpr int kRightBorder = 78;
  // Both border columns count: text at column 40 keeps 78 - 40 + 1 = 39 characters, and at column
  // 47 it keeps 32.
  auto fit = [](const std::string& s, int col) { return s.substr(0, kRightBorder - col + 1); };
  PrintAt(ui, 12, 40, fit("Name:  " + sel.name, 40));
  PrintAt(ui, 13, 40, fit("Addr:  " + sel.addr1, 40));
  PrintAt(ui, 14, 47, fit(sel.addr2, 47));
  PrintAt(ui, 15, 47, fit(sel.addr3, 47));
  PrintAt(ui, 16, 40, fit("Phone: " + sel.phone, 40));
  PrintAt(ui, 17, 40, fit("Note:  " + sel.note, 40));
}

void NoNumberSelected(Ui& ui) {
  PressAnyKeyBox(ui, "No number has been selected yet", 4);
}

void EnterNumber(Ui& ui, std::string& number) {
  constexpr int kRow = 14, kLeft = 29, kRight = 59;
  const Palette& p = ui.palette;
  ShowMainScreen(ui);
  ShowMessage(ui, "Enter or edit number.  Press ESC to erase present number.");
  MakeWindow(ui, {.interior = {kRow, 20, kRow, 60},
                  .style = FrameStyle::Double,
                  .fore = p.WindowFore,
                  .back = p.WindowBack});
  SetColour(ui, p.WindowFore, p.WindowBack);
  // The field shows the number's first 31 characters; the rest would run over the frame.
  PrintAt(ui, kRow, 21, "Number: " + number.substr(0, kRight - kLeft + 1));
  SetColour(ui, p.InputFore, p.InputBack);
  EditUntilEnter(ui, number, kRow, kLeft, kRight);
  number = Trimmed(number);
}

}  // namespace korva
