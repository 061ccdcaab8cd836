// The call log by a range of dates, on the printer or on the screen.
#pragma once

#include <string>

#include "printing/printmenu.h"

namespace korva {

// The sortable key of a date text: without its "-", the text from its fifth
// character on followed by its first four, so "01-02-1991" and "01021991" both
// give "19910102". Keys of valid dates compare as texts in date order.
std::string DateKey(const std::string& date);

// Edits LogFrom, LogTo and LogToPrinter; true for GO, false for CANCEL.
bool AskLogRange(Ui& ui, PrintingState& state);

// Item LOG of the print menu: the range dialog, then the listing of
// `configPath` + "KORVA.LOG".
void PrintCallLog(PrintContext& c, PrintMenuState& m, const std::string& configPath);

}  // namespace korva
