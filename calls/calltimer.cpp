// The timer alternates between the timing display, which runs until the user
// presses a key other than Enter or a mouse button, and the bar menu. The
// elapsed time always counts from the start, on the platform's steady clock,
// so that a daylight-saving change or a clock set by hand does not change it
// (the start and present times stay the time of day as shown); it is worked
// out only while the display runs, and logging takes the value last shown.
#include "calls/calltimer.h"

#include <array>
#include <cmath>
#include <vector>

#include "ui/barmenu.h"
#include "ui/beeps.h"
#include "ui/clock.h"
#include "ui/console.h"
#include "ui/menutable.h"
#include "ui/wait.h"
#include "ui/windows.h"
#include "utilities/calendarkeys.h"

namespace korva {

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kClockRow = 3;
constexpr int kValueCol = 31;
constexpr int kPresentRow = 23, kElapsedRow = 24;

struct Timing {
  Ui& ui;
  CallNotes& notes;
  const std::string& configPath;
  std::string& name;
  std::string& number;
  std::string startDate{}, startTime{};
  double start = 0;           // the steady clock at the start
  std::string elapsedText{};  // as last shown
  std::string lastShown{};    // the time text of the last update
  bool stopped = false;
  int16_t choice = 0;  // the word highlighted next; -1 after Esc
  int16_t noteCount = 0;
};

void PrintAt(Ui& ui, int row, int col, const std::string& text) {
  Locate(ui, row, col);
  Print(ui, text);
}

// The date and the time of one moment: read again when midnight came between
// the two readings.
void ReadClock(Ui& ui, std::string& date, std::string& time) {
  do {
    date = ui.os.DateString();
    time = ui.os.TimeString();
  } while (ui.os.DateString() != date);
}

// Once a second: the present time, the elapsed time, and at every full minute
// of the call the minute tone. The two clocks tick apart, so either one's
// new second updates both.
void UpdateDisplay(Timing& t) {
  Ui& ui = t.ui;
  const std::string now = ui.os.TimeString();
  const std::string elapsed = ElapsedText(ui.os.SteadySeconds() - t.start);
  if (now == t.lastShown && elapsed == t.elapsedText) return;
  t.lastShown = now;
  t.elapsedText = elapsed;
  SetColour(ui, ui.palette.DataFore, ui.palette.WindowBack);
  ShowCursor(ui, false);
  PrintAt(ui, kPresentRow, kValueCol, TimeText(now));
  PrintAt(ui, kElapsedRow, kValueCol, t.elapsedText);
  // "hh:mm:00" past "00:00:00": a full minute of the call.
  const std::string& e = t.elapsedText;
  if (e.ends_with(":00") && e.find_first_not_of("0:") != std::string::npos) BlipLow(ui);
}

void DrawDisplay(Timing& t) {
  Ui& ui = t.ui;
  const Palette& c = ui.palette;
  MakeWindow(ui, {.interior = {21, 5, 24, 50},
                  .style = FrameStyle::Double,
                  .fore = c.WindowFore,
                  .back = c.WindowBack,
                  .title = "TIMING CALL  ESC or MOUSE BUTTON to STOP"});
  SetColour(ui, 0, 7);
  PrintAt(ui, 3, 3, DateText(ui.os.DateString()));
  SetColour(ui, c.DataFore, c.WindowBack);
  PrintAt(ui, 21, 13, "Date:             " + t.startDate);
  PrintAt(ui, 22, 13, "Start time:       " + TimeText(t.startTime));
  PrintAt(ui, kPresentRow, 13, "Present Time: ");
  PrintAt(ui, kElapsedRow, 13, "Elapsed:      ");
  // The values last shown stand in until the next second brings new ones.
  if (!t.lastShown.empty()) {
    PrintAt(ui, kPresentRow, kValueCol, TimeText(t.lastShown));
    PrintAt(ui, kElapsedRow, kValueCol, t.elapsedText);
  }
}

// The display, until a key other than Enter or a mouse button.
void RunDisplay(Timing& t) {
  Ui& ui = t.ui;
  DrawDisplay(t);
  int16_t left = 0, right = 0;
  MousePresses(ui, left, right);
  for (;;) {
    ShowClock(ui, kClockRow);
    UpdateDisplay(t);
    const KeyCode k = InKey(ui);
    left = right = 0;
    MousePresses(ui, left, right);
    if ((k != 0 && k != key::Enter) || left > 0 || right > 0) return;
    if (k == 0) AwaitUser(ui);  // until the next second or input
  }
}

// What a word does; false when the timer ends.
using TimerAction = bool (*)(Timing& t);

bool SwitchBeep(Timing& t) {
  // Any setting other than off counts as on, so the switch always turns it over.
  Settings& s = t.ui.settings;
  s.SoundOn = s.SoundOn == 0 ? 1 : 0;
  return true;
}

bool ContinueTiming(Timing& t) {
  t.stopped = false;
  return true;
}

bool ShowCalendar(Timing& t) {
  ScreenImage saved;
  SaveScreen(t.ui, saved);
  CalendarForToday(t.ui);
  RestoreScreen(t.ui, saved);
  return true;
}

bool MakeNotes(Timing& t) {
  EditCallNotes(t.ui, t.notes, t.noteCount);
  return true;
}

bool StopTiming(Timing& t) {
  t.stopped = true;
  return true;
}

bool LogTheCall(Timing& t) {
  LogEntry entry{.startDate = t.startDate,
                 .startTime = t.startTime,
                 .elapsed = t.elapsedText,
                 .name = t.name,
                 .number = t.number};
  WriteCallLog(t.ui, t.configPath, entry, t.notes, t.noteCount);
  t.number = entry.number;  // as it was logged, the prefix letters expanded
  return false;
}

bool QuitTiming(Timing&) {
  return false;
}

// BEEP's description ends with the beeper's state when the menu is shown.
constexpr auto kTimerItems = std::to_array<BarItem<TimerAction>>({
    {"BEEP", "Toggle the 1 minute Beeper and continue timing. Beeper now ", SwitchBeep, 1},
    {"CONTINUE", "Continue timing this call (restart timer as if it had not been stopped)",
     ContinueTiming, 1},
    {"CALENDAR", "Display a calendar", ShowCalendar, 1},
    {"NOTE", "Make notes about this call", MakeNotes, 1},
    {"STOP-TIMING", "Stop the timer", StopTiming, 1},
    {"LOG", "Stop timing this call and log the information", LogTheCall, 1},
    {"QUIT", "Cancel timing and return to main menu without logging", QuitTiming, 1},
});

void ShowMenu(Timing& t) {
  Ui& ui = t.ui;
  const Palette& c = ui.palette;
  WaitButtonsUp(ui);
  ShowCursor(ui, false);
  SetColour(ui, 0, 7);
  PrintAt(ui, 9, 1, std::string(" Timer is ") + (t.stopped ? "OFF" : "ON "));
  std::vector<BarWord> words = BarWords(kTimerItems);
  words[ItemNumber(kTimerItems, "BEEP") - 1].description +=
      ui.settings.SoundOn != 0 ? "ON. " : "OFF.";
  const BarChoice choice = BarMenu(
      ui,
      {.row = 7, .fore = c.MenuFore, .back = c.MenuBack, .words = words, .highlight = t.choice});
  t.choice = choice.word;
  MakeWindow(ui, {.interior = {8, 2, 8, 79},
                  .style = FrameStyle::None,
                  .fore = c.WindowFore,
                  .back = c.AlertBack});
}

// Carries out a menu choice; false when the timer ends.
bool ActOnChoice(Timing& t) {
  if (t.choice == 0) {  // Esc: the menu again, with QUIT highlighted
    t.choice = -1;
    return true;
  }
  return kTimerItems[static_cast<size_t>(t.choice - 1)].action(t);
}

}  // namespace

std::string ElapsedText(double seconds) {
  const int64_t e = seconds > 0 ? static_cast<int64_t>(seconds) : 0;
  const int64_t hours = e / 3600, minutes = e % 3600 / 60, rest = e % 60;
  return TwoDigits(static_cast<double>(hours)) + ":" + TwoDigits(static_cast<double>(minutes)) +
         ":" + TwoDigits(static_cast<double>(rest));
}

void CallTimer(Ui& ui, CallNotes& notes, const std::string& configPath, std::string& name,
               std::string& number) {
  const int16_t savedSound = ui.settings.SoundOn;
  Timing t{.ui = ui,
           .notes = notes,
           .configPath = configPath,
           .name = name,
           .number = number,
           .choice = ItemNumber(kTimerItems, "STOP-TIMING")};
  ReadClock(ui, t.startDate, t.startTime);
  // Counted from the start time's whole second, as the times shown are, so
  // that while the clock is not changed the elapsed time is the present time
  // less the start time.
  const double timeOfDay = ui.os.TimeOfDay();
  t.start = ui.os.SteadySeconds() - (timeOfDay - std::floor(timeOfDay));
  bool running = true;
  while (running) {
    if (t.choice < 0) {
      t.choice = ItemNumber(kTimerItems, "QUIT");
    } else if (!t.stopped) {
      RunDisplay(t);
    }
    ShowMenu(t);
    running = ActOnChoice(t);
  }
  ui.settings.SoundOn = savedSound;
}

}  // namespace korva
