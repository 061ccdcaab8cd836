// One month of the calendar in a framed window: the month and year, the
// weekday letters and the days, today in exchanged colours. Years run from 0
// upward on the Gregorian calendar, also before it was introduced.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace korva {

// calendarStatus values.
constexpr int16_t kCalendarEnter = 0, kCalendarEscape = -1, kCalendarBadMonth = -2,
                  kCalendarBadYear = -3;

// Sets calendarStatus for a month and year: 0, or -2 for a month outside 1-12,
// -3 for a year below 0; true for 0.
bool CalendarDateUsable(int month, int64_t year, int16_t& calendarStatus);

bool IsLeapYear(int64_t year);
int DaysInMonth(int month, int64_t year);
// The weekday of the first of the month, 0 for Sunday to 6 for Saturday.
int FirstWeekday(int month, int64_t year);

// Where a calendar window goes: the interior's top row and left column (the
// month title line).
struct CalendarPlace {
  int top = 0, left = 0;
};

// Reads a position: "row:col" of the title line, or a quadrant digit 0-4
// (anything else counts as 0) whose centre the window is put around.
// `leadingRow` stands in for a missing row ("02" or "01"); a row outside 1-24
// becomes 2; with `clampLeft` a column below 1 becomes 2, above 80 30. The
// trimmed and completed "row:col" text is written back.
CalendarPlace PlaceCalendar(std::string& position, const char* leadingRow, bool clampLeft);

// Draws month/year at `position` (written back as "0" + row + ":0" + col when
// given as row and column) in fore on back. calendarStatus: 0, or -2 for a
// month outside 1-12, -3 for a year below 0, and then nothing is drawn. When
// today is shown it clicks and ignores the keys typed in the next 0.6 second.
void DrawMonth(Ui& ui, int month, int64_t year, std::string& position, int fore, int back,
               int shadow, int16_t& calendarStatus);

}  // namespace korva
