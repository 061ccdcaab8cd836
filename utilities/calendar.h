// One month of the calendar in a framed window: the month and year, the
// weekday letters and the days, today in exchanged colours. Years run from 0
// upward on the Gregorian calendar, also before it was introduced.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace korva {

// How a calendar ended, or why it showed nothing.
enum class CalendarStatus {
  Enter,     // shown (and left with Enter)
  Escape,    // left with Esc or the right button
  BadMonth,  // a month outside 1-12: nothing shown
  BadYear,   // a year below 0: nothing shown
};

// Enter for a month and year a calendar can show, else why not.
CalendarStatus CalendarDateStatus(int month, int64_t year);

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

struct CalendarOptions {
  int month = 1;
  int64_t year = 0;
  std::string position = "0";  // see PlaceCalendar
  int fore = 15, back = 1;
  bool shadow = false;
  int clockRow = 0;  // while browsing, the row of a running clock; 0 none
};

struct CalendarShown {
  CalendarStatus status = CalendarStatus::Enter;
  int month = 1;  // the month shown last
  int64_t year = 0;
  std::string position{};  // a "row:col" as "0" + row + ":0" + col; a quadrant as given
};

// Draws the month at its position in fore on back; nothing for a month or a
// year out of range. When today is shown it clicks and ignores the keys typed
// in the next 0.6 second.
CalendarShown DrawMonth(Ui& ui, const CalendarOptions& options);

}  // namespace korva
