#include "utilities/calendarkeys.h"

#include <array>
#include <cstdlib>

#include "ui/beeps.h"
#include "ui/clock.h"
#include "ui/console.h"
#include "ui/delay.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr uint8_t kArrowLeft = 27, kArrowRight = 26, kArrowUp = 24, kArrowDown = 25;
// A held button acts once at once, then again after this pause and from then
// on about ten times a second, as a held key repeats.
constexpr double kFirstRepeat = 0.4, kRepeat = 0.1;

struct Browser {
  Ui& ui;
  CalendarPlace at{};
  CalendarOptions shown;  // the month on the screen, where and how
  double nextRepeat = 0;  // time of day of the next repeat of a held button
};

// The arrow key a click on the cell under the pointer stands for; a blank for
// any other cell.
KeyCode KeyUnderPointer(Ui& ui) {
  int row = 1, col = 1;
  MouseCell(ui, row, col);
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return ' ';
  switch (ScreenChar(ui, row, col)) {
    case kArrowRight:
      return key::Right;
    case kArrowLeft:
      return key::Left;
    case kArrowUp:
      return key::Up;
    case kArrowDown:
      return key::Down;
    default:
      return ' ';
  }
}

// Seconds from `from` to `to` on the clock of the day, across midnight too.
double SecondsBetween(double from, double to) {
  const double d = to - from;
  return d < -43200 ? d + 86400 : d;
}

// What the mouse asks for: a press acts at once, a button held on repeats;
// the right button is Esc. 0 for nothing.
KeyCode PointerKey(Browser& b) {
  Ui& ui = b.ui;
  int16_t pressedLeft = 0, pressedRight = 0, heldLeft = 0, heldRight = 0;
  MousePresses(ui, pressedLeft, pressedRight);
  MouseButtonsDown(ui, heldLeft, heldRight);
  const double now = ui.os.TimeOfDay();
  if (pressedRight > 0 || (heldRight != 0 && heldLeft == 0)) return key::Esc;
  if (pressedLeft > 0) {
    b.nextRepeat = now + kFirstRepeat;
    return KeyUnderPointer(ui);
  }
  if (heldLeft != 0 && heldRight == 0 && SecondsBetween(b.nextRepeat, now) >= 0) {
    b.nextRepeat = now + kRepeat;
    return KeyUnderPointer(ui);
  }
  return 0;
}

// One key from the keyboard; the others waiting are dropped, so that keys
// held down do not pile up behind the slow redraws.
KeyCode KeyboardKey(Ui& ui) {
  const KeyCode k = InKey(ui);
  ui.os.keys.clear();
  return k;
}

void Draw(Browser& b) {
  Ui& ui = b.ui;
  b.shown.position = DrawMonth(ui, b.shown).position;
  const int arrowRow = b.at.top + 10, right = b.at.left + 21;
  const std::string arrows = {' ', char(kArrowLeft), ' ', ' ', char(kArrowRight), ' ',
                              ' ', char(kArrowUp),   ' ', ' ', char(kArrowDown),  ' '};
  WriteAt(ui, arrows, arrowRow, b.at.left + 5, AttributeOf(b.shown.fore, b.shown.back));
  const int16_t y = static_cast<int16_t>((arrowRow - 1) * 8);
  MouseSetRange(ui, static_cast<int16_t>((b.at.left + 5) * 8), y,
                static_cast<int16_t>((right - 7) * 8), y);
  MouseShow(ui);
}

// Pages by one month or year for an arrow key; false for any other key, and
// for Down at year 0.
bool Page(CalendarOptions& shown, KeyCode k) {
  int& month = shown.month;
  if (k == key::Right) {
    month = month == 12 ? 1 : month + 1;
  } else if (k == key::Left) {
    month = month == 1 ? 12 : month - 1;
  } else if (k == key::Down && shown.year > 0) {
    --shown.year;
  } else if (k == key::Up) {
    ++shown.year;
  } else {
    return false;
  }
  return true;
}

}  // namespace

CalendarShown BrowseCalendar(Ui& ui, const CalendarOptions& options) {
  const CalendarStatus usable = CalendarDateStatus(options.month, options.year);
  if (usable != CalendarStatus::Enter) {
    return {usable, options.month, options.year, options.position};
  }
  MouseReset(ui);
  DelaySeconds(ui, 0.1f);
  if (ui.mouse.MousePresent != 0) WaitButtonsUp(ui);
  Browser b{.ui = ui, .shown = options};
  // The arrows go under the month as it is drawn, so the column is kept on
  // the screen in the same way.
  b.at = PlaceCalendar(b.shown.position, "02", true);
  Draw(b);
  CalendarStatus end = CalendarStatus::Enter;
  for (;;) {
    if (options.clockRow != 0) ShowClock(ui, options.clockRow);
    KeyCode k = ui.mouse.MousePresent != 0 ? PointerKey(b) : 0;
    if (k == 0) k = KeyboardKey(ui);
    if (k == 0) {
      AwaitUser(ui);
      continue;
    }
    if (k == key::Enter) break;
    if (k == key::Esc) {
      end = CalendarStatus::Escape;
      break;
    }
    if (!Page(b.shown, k)) {
      ListBeep(ui);  // another key, a click beside the arrows, Down at year 0
      continue;
    }
    Draw(b);
  }
  MouseHide(ui);
  return {end, b.shown.month, b.shown.year, b.shown.position};
}

void CalendarForToday(Ui& ui) {
  const std::string date = ui.os.DateString();
  int month = std::atoi(date.substr(0, 2).c_str());
  int64_t year = date.size() >= 10 ? std::atoll(date.substr(6).c_str()) : 0;
  if (month < 1 || month > 12) month = 1;
  ShowMainScreen(ui);
  ShowMessage(ui, std::string("Month: \x1B \x1A   Year: \x18 \x19    ") +
                      "       ESC or right button to continue");
  BrowseCalendar(ui, {.month = month,
                      .year = year,
                      .position = "10:28",
                      .fore = ui.palette.MenuFore,
                      .back = ui.palette.MenuBack,
                      .shadow = true,
                      .clockRow = 3});
  ShowMainScreen(ui);
}

}  // namespace korva
