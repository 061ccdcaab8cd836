// Dialing one number and watching what happens. The user picks up the handset
// when the far end rings and presses Esc to time the call; a busy line or no
// answer is dialed again after a count-down, up to 25 attempts ("demon
// dialing"), as long as the redial delay is at least one second.
#include "modem/dial.h"

#include <algorithm>
#include <optional>

#include "modem/prefixes.h"
#include "ui/beeps.h"
#include "ui/clock.h"
#include "ui/console.h"
#include "ui/delay.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr int kMaxAttempts = 25;
constexpr int kStatusRow = 17;
constexpr int kStatusCol = 21;
constexpr int kWideField = 40;
constexpr int kNarrowField = 39;
constexpr int kCountCol = 42;
// The window's interior ends here; modem answers and long numbers are cut at it.
constexpr int kRightBorder = 60;
// One count-down step lasts a second: 17 polls spaced evenly, then a tenth.
constexpr int kPollsPerStep = 17;
constexpr double kStepPause = 0.1;
constexpr double kPollSpacing = (1.0 - kStepPause) / kPollsPerStep;

// A carriage return or line feed inside a number (a directory file may hold
// any byte) would end the dial command early and make the rest a command of its
// own; the modem gets the number without them. A ';' is the same danger: a
// Hayes modem dials up to it and runs what follows as commands ("555;&F" would
// reset it). It is sent only as the number's last character (back to command
// mode after dialing); after an inner one nothing more is sent.
std::string CommandSafe(std::string number) {
  std::erase_if(number, [](char c) { return c == '\r' || c == '\n'; });
  if (const size_t semi = number.find(';'); semi != std::string::npos && semi + 1 < number.size()) {
    number.erase(semi);
  }
  return number;
}

// Sends a command during a call. A modem that cannot take it has gone (its
// device vanished); the program goes on as a phone directory.
void SendDuringCall(Ui& ui, ModemState& modem, const std::string& text) {
  if (SendToModem(ui, modem, text) != 0) modem.ModemPort = 0;
}

// What ended a wait for the modem or the user.
struct Event {
  std::string response;
  KeyCode key = 0;
  int16_t left = 0, right = 0;
  bool Answered() const { return key == key::Esc || right > 0; }
};

// How a count-down ended.
enum class CountDown { Redial, Cancelled, Incoming };

std::string Cut(const std::string& text, int col) {
  return text.substr(0, static_cast<size_t>(std::max(0, kRightBorder - col + 1)));
}

// Waits until the modem says something, a key is pressed or a button clicked;
// each pass lasts at least half a second. `beep` sounds at every pass while the
// phone rings.
Event WaitForEvent(Ui& ui, ModemState& modem, bool beep) {
  Event e;
  for (;;) {
    if (beep) ErrorBeep(ui);
    ShowClock(ui, 3);
    CollectModemResponse(ui, modem, e.response, 0.5f);
    MousePresses(ui, e.left, e.right);
    e.key = InKey(ui);
    if (e.key != 0 || !e.response.empty() || e.left > 0 || e.right > 0) return e;
    AwaitUser(ui);  // the program stands idle for the user (and the modem)
  }
}

void OpenDialWindow(Ui& ui, const std::string& name, const std::string& number,
                    const std::string& note, int tryNumber) {
  const Palette& p = ui.palette;
  ShowMessage(ui, "Pick up phone at ring - ESC or right button to log - other key to abort");
  MakeWindow(ui, {.interior = {10, 20, 17, 60},
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .shadow = true,
                  .title = " - - - D I A L I N G - Try #" + std::to_string(tryNumber) + " - - - "});
  SetColour(ui, p.DataFore, p.WindowBack);
  ShowCursor(ui, false);
  Locate(ui, 11, 21);
  Print(ui, Cut(name, 21));
  Locate(ui, 13, 21);
  Print(ui, Cut(number, 21));
  Locate(ui, 15, 21);
  Print(ui, Cut(note, 21));
  Locate(ui, kStatusRow, kStatusCol);
}

void Status(Ui& ui, int fore, const std::string& text, int width) {
  SetColour(ui, fore, ui.palette.WindowBack);
  ShowField(ui, Cut(text, kStatusCol), kStatusRow, kStatusCol, width);
}

bool Contains(const std::string& response, const char* word) {
  return response.find(word) != std::string::npos;
}

struct AnswerWord {
  const char* word;
  ModemAnswer answer;
};

// Looked for in this order: "NO DIALTONE" holds both TONE and NO.
constexpr AnswerWord kAnswerWords[] = {
    {"RINGING", ModemAnswer::Ringing},     {"CONNECT", ModemAnswer::Connected},
    {"TONE", ModemAnswer::NoDialTone},     {"NO", ModemAnswer::BusyOrNoAnswer},
    {"BUSY", ModemAnswer::BusyOrNoAnswer},
};

// The connection to a computer: wait for the user, then leave data mode and
// hang up.
void HangUpConnection(Ui& ui, ModemState& modem) {
  Status(ui, ui.palette.RingFore, "Connected to a computer. Press a key.", kWideField);
  FlushModemInput(ui, modem);
  WaitForEvent(ui, modem, true);
  // In the colours the wait left: the clock's black on white when it ticked.
  ShowField(ui, " Hanging up...Wait...                ", kStatusRow, kStatusCol, kWideField);
  DelaySeconds(ui, 2);
  SendDuringCall(ui, modem, "+++");
  DelaySeconds(ui, 2);
  HangUp(ui, modem);
}

// One pass of the count-down's polls: "C" or the left button redial at once,
// another key or the right button cancel, anything from the modem means a call
// is coming in.
std::optional<CountDown> PollCountDown(Ui& ui) {
  ui.os.PollInput();
  const bool incoming = ui.os.SerialWaiting() > 0;
  if (incoming) ui.os.SerialRead(ui.os.SerialWaiting());
  const KeyCode k = InKey(ui);
  if (k == 'C' || k == 'c') return CountDown::Redial;
  int16_t left = 0, right = 0;
  MousePresses(ui, left, right);
  if (left > 0) return CountDown::Redial;
  if (k != 0 || right > 0) return CountDown::Cancelled;
  if (incoming) return CountDown::Incoming;
  return std::nullopt;
}

void ShowCount(Ui& ui, int remaining) {
  ShowClock(ui, 3);
  ShowCursor(ui, false);
  SetColour(ui, ui.palette.WindowFore, ui.palette.WindowBack);
  std::string count = std::to_string(remaining);
  // Right-aligned in three columns; a longer count takes the room it needs.
  if (count.size() < 3) count = std::string(3 - count.size(), ' ') + count;
  Locate(ui, kStatusRow, kCountCol);
  Print(ui, count);
}

CountDown RunCountDown(Ui& ui) {
  const Palette& p = ui.palette;
  Status(ui, p.DataFore, "Delay until re-dial:", kNarrowField);
  ShowMessage(ui, "Press 'C' or left button to cycle, other key or right button to cancel");
  SetColour(ui, p.WindowFore, p.WindowBack);
  for (int remaining = ui.settings.DemonDelay; remaining >= 0; --remaining) {
    for (int poll = 0; poll < kPollsPerStep; ++poll) {
      if (std::optional<CountDown> end = PollCountDown(ui)) return *end;
      DelaySeconds(ui, static_cast<float>(kPollSpacing));
    }
    ShowCount(ui, remaining);
    DelaySeconds(ui, static_cast<float>(kStepPause));
  }
  return CountDown::Redial;
}

// A key or a button while the modem dials: a carriage return stops it, and
// Esc or the right button says the call was answered on the handset.
DialEnd StopForUser(Ui& ui, ModemState& modem, const Event& e) {
  SendDuringCall(ui, modem, "\r");
  return e.Answered() ? DialEnd::Answered : DialEnd::Stopped;
}

// The far end rings until the user picks up and presses a key. While it
// rings, only a connection counts of what the modem says.
DialEnd WaitWhileRinging(Ui& ui, ModemState& modem) {
  Status(ui, ui.palette.RingFore, "RINGING! Pick up phone & press a key", kWideField);
  const Event next = WaitForEvent(ui, modem, true);
  if (Contains(next.response, "CONNECT")) {
    HangUpConnection(ui, modem);
    return DialEnd::Stopped;
  }
  SendDuringCall(ui, modem, "\r");
  return next.Answered() ? DialEnd::Answered : DialEnd::Stopped;
}

// Watches one attempt until the call ends (how it ended) or the line turns out
// busy or unanswered (nothing), when a redial may follow.
std::optional<DialEnd> WatchAttempt(Ui& ui, ModemState& modem) {
  const Palette& p = ui.palette;
  for (;;) {
    const Event e = WaitForEvent(ui, modem, false);
    if (e.response.empty()) return StopForUser(ui, modem, e);
    switch (ClassifyAnswer(e.response)) {
      case ModemAnswer::Ringing:
        return WaitWhileRinging(ui, modem);
      case ModemAnswer::Connected:
        HangUpConnection(ui, modem);
        return DialEnd::Stopped;
      case ModemAnswer::NoDialTone:
        ErrorBeep(ui);
        Status(ui, p.RingFore, "No dial tone", kWideField);
        WaitOrEscape(ui, 8);
        FlushModemInput(ui, modem);
        return DialEnd::Stopped;
      case ModemAnswer::BusyOrNoAnswer:
        return std::nullopt;
      case ModemAnswer::Other:
        Status(ui, p.DataFore, "Modem msg: " + e.response, kWideField);
        FlushModemInput(ui, modem);
        // A key or button that came with the message still counts, so that a
        // line that never stops talking cannot lock the user out of the call.
        if (e.key != 0 || e.left > 0 || e.right > 0) return StopForUser(ui, modem, e);
        break;
    }
  }
}

}  // namespace

ModemAnswer ClassifyAnswer(const std::string& answer) {
  for (const AnswerWord& w : kAnswerWords) {
    if (Contains(answer, w.word)) return w.answer;
  }
  return ModemAnswer::Other;
}

void ShowField(Ui& ui, const std::string& text, int row, int col, int width) {
  Locate(ui, row, col);
  Print(ui, std::string(static_cast<size_t>(std::max(width, 0)), ' '));
  Locate(ui, row, col);
  Print(ui, text);
}

DialOutcome DialNumber(Ui& ui, ModemState& modem, const DialRequest& call, std::string& number) {
  const Palette& p = ui.palette;
  ShowMainScreen(ui);
  ShowMessage(ui, "");
  ExpandPrefixes(number, ui.settings.Prefixes);
  if (number.empty()) return {};
  int tryNumber = 1;
  for (;;) {
    // An attempt: the window, then the dial command.
    OpenDialWindow(ui, call.name, number, call.note, tryNumber);
    ui.trap.ErrCode = 0;
    FlushModemInput(ui, modem);
    SendToModem(ui, modem, call.command + CommandSafe(number) + "\r");
    if (ui.trap.ErrCode != 0) return {.end = DialEnd::WriteFailed, .error = ui.trap.ErrCode};

    if (std::optional<DialEnd> end = WatchAttempt(ui, modem)) return {.end = *end};

    Status(ui, p.DataFore, "Line is busy or modem timed out", kWideField);
    BlipHigh(ui);
    DelaySeconds(ui, 2);
    if (ui.settings.DemonDelay < 1) return {};
    if (++tryNumber > kMaxAttempts) {
      Status(ui, p.DataFore, "Demon dial limit reached", kNarrowField);
      BlipHigh(ui);
      DelaySeconds(ui, 3);
      return {};
    }
    switch (RunCountDown(ui)) {
      case CountDown::Redial:
        break;
      case CountDown::Cancelled:
        return {};
      case CountDown::Incoming:
        Status(ui, p.WindowFore, "Phone is ringing - Demon dialing halted", kNarrowField);
        BlipHigh(ui);
        DelaySeconds(ui, 3);
        return {};
    }
  }
}

}  // namespace korva
