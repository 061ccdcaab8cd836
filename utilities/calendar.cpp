// Window interior: rows top to top + 9, columns left to left + 21. Row top
// holds the month and year, top + 1 a double line, top + 2 the weekday
// letters, top + 4 to top + 9 the weeks; day d of weekday w stands at column
// left + 1 + 3w.
#include "utilities/calendar.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/quadrant.h"
#include "base/text.h"
#include "ui/console.h"
#include "ui/delay.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

// The last three names are 8 characters long and the others 9; TitleLine takes up the difference
// with its blanks.
constexpr std::array<const char*, 12> kMonthNames = {
    "January  ", "February ", "March    ", "April    ", "May      ", "June     ",
    "July     ", "August   ", "September", "October ",  "November",  "December"};
constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr int kInteriorWidth = 22;
// A 31-day month that starts on a Saturday ends in cell 6 + 30 = 36, and 36 / 7 = 5 is the sixth
// row.
constexpr int kWeekRows = 6;
constexpr double kTick = 1 / 18.2;

// Division and remainder that round towards minus infinity.
int64_t FloorDiv(int64_t a, int64_t b) {
  // C++ division rounds towards zero, so an inexact quotient of operands with unlike signs is
  // lowered by one: -1 by 4 gives -1, not 0. FirstWeekday needs this for year 0.
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}
int64_t FloorMod(int64_t a, int64_t b) {
  return a - FloorDiv(a, b) * b;
}

// Text without a leading number gives 0, and the clamp keeps the value within int.
int Number(const std::string& text) {
  return static_cast<int>(std::clamp(std::strtol(text.c_str(), nullptr, 10), -100000L, 100000L));
}

struct Today {
  int month = 0, day = 0;
  int64_t year = -1;
};

// Takes the month from offset 0, the day from 3 and the year from 6. A shorter text gives year -1,
// which matches no month drawn, as DrawMonth refuses years below 0.
Today ReadToday(Ui& ui) {
  const std::string d = ui.os.DateString();
  if (d.size() < 10) return {};
  return {Number(d.substr(0, 2)), Number(d.substr(3, 2)), Number(d.substr(6))};
}

// " " + name + blanks + " " + year + " ": 22 characters, the year at the right.
std::string TitleLine(int month, int64_t year) {
  const std::string name = kMonthNames[static_cast<size_t>(month - 1)];
  const std::string y = " " + std::to_string(year) + " ";
  // "January  " and " 2024 " leave 22 - 1 - 15 = 6 blanks. A very long year leaves none, and the
  // line is then cut at 22 characters so that it stays inside the frame.
  const int blanks = kInteriorWidth - 1 - static_cast<int>(name.size() + y.size());
  return (" " + name + std::string(static_cast<size_t>(std::max(blanks, 0)), ' ') + y)
      .substr(0, kInteriorWidth);
}

// Writes the days; true when today was among them.
bool DrawDays(Ui& ui, const CalendarPlace& at, int month, int64_t year, int fore, int back) {
  const int normal = ((back % 8) * 16 + fore) & 0xFF;
  // Colours 15 on 1 give 31 normally and 7 * 16 + 1 = 113 exchanged; the background has room for
  // only eight colours, so 15 becomes 7 there.
  const int exchanged = ((fore % 8) * 16 + back) & 0xFF;
  const std::string blank(kInteriorWidth - 1, ' ');
  for (int r = 0; r < kWeekRows; ++r) WriteAt(ui, blank, at.top + 4 + r, at.left, normal);
  const Today today = ReadToday(ui);
  const int first = FirstWeekday(month, year), days = DaysInMonth(month, year);
  bool todayShown = false;
  for (int cell = 0; cell < kWeekRows * 7; ++cell) {
    // With the first on a Wednesday (3), cell 3 is day 1; cells before it or after the last day
    // stay blank.
    const int d = cell + 1 - first;
    if (d < 1 || d > days) continue;
    const bool isToday = today.year == year && today.month == month && today.day == d;
    todayShown = todayShown || isToday;
    WriteAt(ui, std::to_string(d), at.top + 4 + cell / 7, at.left + 1 + 3 * (cell % 7),
            isToday ? exchanged : normal);
  }
  return todayShown;
}

// A click, then a pause in which typed keys are dropped, so that keys held
// while paging do not run on past the current month.
void MarkToday(Ui& ui) {
  const std::array<Tone, 1> click = {{{600, 0.3 * kTick}}};
  ui.os.Play(click, true);
  DelaySeconds(ui, 0.6f);
  // The queue is emptied only after the pause and this poll, so that keys typed meanwhile go too.
  ui.os.PollInput();
  ui.os.keys.clear();
}

}  // namespace

CalendarStatus CalendarDateStatus(int month, int64_t year) {
  if (month < 1 || month > 12) return CalendarStatus::BadMonth;
  if (year < 0) return CalendarStatus::BadYear;
  return CalendarStatus::Enter;
}

bool IsLeapYear(int64_t year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// The month must be 1 to 12, as it indexes the table unchecked.
int DaysInMonth(int month, int64_t year) {
  if (month == 2 && IsLeapYear(year)) return 29;
  return kMonthDays[static_cast<size_t>(month - 1)];
}

// Counts the days before the month, modulo 7: 365 a year, plus one for every fourth year (a), less
// the century years that are not leap years (b). For January 2024, a = 739265 and b = 15, so e - 1
// = 739250, which leaves 1, a Monday. For January of year 0, e - 1 is -1 and gives 6, a Saturday.
int FirstWeekday(int month, int64_t year) {
  const int64_t a = 365 * year + FloorDiv(year - 1, 4);
  const int64_t b = FloorDiv(3 * FloorDiv(year - 1, 100) + 3, 4);
  int64_t d = 0;
  for (int m = 1; m < month; ++m) d += kMonthDays[static_cast<size_t>(m - 1)];
  int64_t e = a - b + d + 1;
  // The month table has 28 days for February, so the leap day is added from March on.
  if (IsLeapYear(year) && month > 2) ++e;
  return static_cast<int>(FloorMod(e - 1, 7));
}

CalendarPlace PlaceCalendar(std::string& position, const char* leadingRow, bool clampLeft) {
  CalendarPlace at;
  if (position.find(':') == std::string::npos) {
    int16_t quadrant = static_cast<int16_t>(Number(position));
    if (quadrant < 0 || quadrant > 4) quadrant = 0;
    int row = 12, col = 40;
    QuadrantCentre(quadrant, row, col, 0, 0);
    // The quadrant text is left as given, and clampLeft has no effect on this path.
    return {row - 4, col - 12};
  }
  position = Trimmed(position);
  // The colon found above survives trimming, so the text is not empty here. With "01" in front,
  // ":" becomes "01:" and then "01:00", which is row 1 and, when clamped, column 2.
  if (position.front() == ':') position = leadingRow + position;
  const size_t colon = position.find(':');
  at.top = Number(position.substr(0, colon));
  if (at.top < 1 || at.top > 24) at.top = 2;
  if (position.back() == ':') position += "00";
  at.left = Number(position.substr(colon + 1));
  if (clampLeft && at.left < 1) at.left = 2;
  if (clampLeft && at.left > 80) at.left = 30;
  return at;
}

CalendarShown DrawMonth(Ui& ui, const CalendarOptions& o) {
  CalendarShown shown{.status = CalendarDateStatus(o.month, o.year),
                      .month = o.month,
                      .year = o.year,
                      .position = o.position};
  if (shown.status != CalendarStatus::Enter) return shown;
  const bool rowCol = shown.position.find(':') != std::string::npos;
  const CalendarPlace at = PlaceCalendar(shown.position, "01", true);
  // Row 5, column 10 becomes "05:010". Leading zeros do not change what Number reads, so the text
  // can be passed in again for the next month and gives the same place.
  if (rowCol) shown.position = "0" + std::to_string(at.top) + ":0" + std::to_string(at.left);
  // The window comes first because it blanks the interior that the lines below write into.
  MakeWindow(ui, {.interior = {at.top, at.left, at.top + 9, at.left + kInteriorWidth - 1},
                  .style = FrameStyle::DoubleHorizontal,
                  .fore = o.fore,
                  .back = o.back,
                  .shadow = o.shadow});
  const int attr = AttributeOf(o.fore, o.back);
  WriteAt(ui, TitleLine(o.month, o.year), at.top, at.left, attr);
  WriteAt(ui, std::string(kInteriorWidth, static_cast<char>(205)), at.top + 1, at.left, attr);
  WriteAt(ui, "S  M  T  W  T  F  S", at.top + 2, at.left + 1, attr);
  if (DrawDays(ui, at, o.month, o.year, o.fore, o.back)) MarkToday(ui);
  return shown;
}

}  // namespace korva
