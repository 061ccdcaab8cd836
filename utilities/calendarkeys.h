// Browsing the month calendar with the arrow keys and the mouse.
#pragma once

#include "ui/ui.h"
#include "utilities/calendar.h"

namespace korva {

// The calendar on the current month, on the main screen, until Enter or Esc;
// the main screen is drawn afresh afterwards and the month browsed is
// forgotten. The entry point of the calendar for the rest of the program.
void CalendarForToday(Ui& ui);

// Shows the month (see DrawMonth) and lets the user page: Left and Right a
// month (the year stays), Up and Down a year (not below 0), also by clicking
// the arrows on the frame line under the month, repeated while the button is
// held. Ends with Enter, or Esc or the right button (Escape); a month or year
// out of range shows nothing.
CalendarShown BrowseCalendar(Ui& ui, const CalendarOptions& options);

}  // namespace korva
