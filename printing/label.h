// A mailing label or an envelope for the selected entry, and the return
// address that an envelope carries in its upper left corner.
#pragma once

#include <array>
#include <string>

#include "base/settings.h"
#include "directory/dirfile.h"
#include "printing/printmenu.h"
#include "ui/ui.h"

namespace korva {

// The four address lines of an entry (their 32 characters, in capitals when
// UpperCaseLabels is set) from print column `indent`, then two empty lines.
void PrintAddressLines(Ui& ui, PrinterState& printer, const DirEntry& entry, int indent);

// Item SELECTED of the print menu. Leaves printChoice at 1 when the user leaves
// with CANCEL (which also ends the print menu), nextHighlight at 6 after a
// printer error.
void PrintSelectedEntry(PrintContext& c, PrintMenuState& m);

// Edits the four lines of the settings' return address in place; saving them
// is the caller's business.
void EditReturnAddress(Ui& ui);

}  // namespace korva
