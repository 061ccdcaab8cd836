// Date and time texts, and the running clock in the top right corner.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace korva {

// "MM-DD-YYYY" written out: "01-02-1991" gives "Jan. 2, 1991".
std::string DateText(const std::string& date);
// "HH:MM:SS" on a 12-hour clock: "13:05:09" gives "01:05:09 pm".
std::string TimeText(const std::string& time);
// Decimal digits of a whole number, at least two: 7 gives "07".
std::string TwoDigits(double value);
// True for an acceptable "MMDDYYYY" date, a year from 1990 to 9000, and for
// an empty text.
bool ValidateDate(const std::string& text);
// Prints the time at `row`, column 68, in black on white, when it has changed
// since it was printed last; the colours stay set.
void ShowClock(Ui& ui, int row);

}  // namespace korva
