// Browsing the month calendar with the arrow keys and the mouse.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"
#include "utilities/calendar.h"

namespace korva {

// The calendar on the current month, on the main screen, until Enter or Esc;
// the main screen is drawn afresh afterwards and the month browsed is
// forgotten. The entry point of the calendar for the rest of the program.
void CalendarForToday(Ui& ui);

// Shows month/year at `position` (see DrawMonth) and lets the user page: Left
// and Right a month (the year stays), Up and Down a year (not below 0), also by
// clicking the arrows on the frame line under the month, repeated while the
// button is held. month and year come back as the month shown last.
// calendarStatus: 0 left with Enter, -1 with Esc or the right button, -2 / -3
// for a month or year out of range (nothing is shown). clockRow 0: no clock.
void BrowseCalendar(Ui& ui, int& month, int64_t& year, std::string& position, int fore, int back,
                    int shadow, int clockRow, int16_t& calendarStatus);

}  // namespace korva
