/*
 * Turns the platform's key queue and pointer state into polled reads, and builds the waiting loops
 * on them. A read calls PollInput first, then looks at the queue, the press counters or the held
 * flags. Keys and presses are used up by being read; held flags are not. The loops test first,
 * sleep through AwaitUser or AwaitTime if they must go on, and test again, since a wake may mean
 * only that the second has turned.
 */
#include "ui/wait.h"

#include <algorithm>
#include <cmath>

#include "ui/delay.h"

namespace korva {

KeyCode InKey(Ui& ui) {
  ui.os.PollInput();
  if (ui.os.keys.empty()) return 0;
  KeyCode k = ui.os.keys.front();
  ui.os.keys.pop_front();
  return k;
}

namespace {

// Seconds until just past the next whole second of the time of day, when a
// clock on the screen turns over; input ends the wait sooner. While a button
// is held the loops repeat what it does, and wake often for it.
double UntilNextSecond(Ui& ui) {
  const double t = ui.os.TimeOfDay();
  // At a time of 10.25 this gives 0.752 seconds.
  const double next = 1.0 - std::fmod(std::max(t, 0.0), 1.0) + kPastTheSecond;
  const bool held = ui.os.pointer.down[kLeftButton] || ui.os.pointer.down[kRightButton];
  return held ? std::min(next, kHeldButtonPoll) : next;
}

}  // namespace

void AwaitUser(Ui& ui) {
  ui.os.WaitForInput(UntilNextSecond(ui), WaitKind::User);
}

void AwaitTime(Ui& ui, double remaining) {
  // A deadline already passed gives a sleep of 0, not a negative one.
  ui.os.WaitForInput(std::clamp(remaining, 0.0, UntilNextSecond(ui)), WaitKind::Timed);
}

void MouseReset(Ui& ui, int16_t& buttons) {
  buttons = ui.os.MouseAvailable() ? 2 : 0;
  ui.mouse.MousePresent = buttons;
  ui.mouse.visibility = -1;
  ui.os.PollInput();
  // Cleared after the poll, so that clicks it brings in are dropped too; queued keys stay.
  ui.os.pointer.presses[kLeftButton] = 0;
  ui.os.pointer.presses[kRightButton] = 0;
}

void MouseReset(Ui& ui) {
  int16_t buttons = 0;
  MouseReset(ui, buttons);
}

void MouseShow(Ui& ui) {
  if (ui.mouse.MousePresent == 0) return;
  // Hides nest: two of them from 0 give -2, and two shows are needed. The cap at 0 keeps surplus
  // shows from cancelling a later hide.
  ui.mouse.visibility = std::min(ui.mouse.visibility + 1, 0);
}

void MouseHide(Ui& ui) {
  if (ui.mouse.MousePresent == 0) return;
  --ui.mouse.visibility;
}

void MousePosition(Ui& ui, int16_t& x, int16_t& y) {
  if (ui.mouse.MousePresent == 0) return;
  ui.os.PollInput();
  // Column 10 gives 72, which MouseCell turns back into 72 / 8 + 1 = 10.
  x = static_cast<int16_t>((ui.os.pointer.col - 1) * 8);
  y = static_cast<int16_t>((ui.os.pointer.row - 1) * 8);
}

void MouseState(Ui& ui, int16_t& buttons, int16_t& x, int16_t& y) {
  if (ui.mouse.MousePresent == 0) return;
  MousePosition(ui, x, y);
  buttons = static_cast<int16_t>((ui.os.pointer.down[kLeftButton] ? 1 : 0) |
                                 (ui.os.pointer.down[kRightButton] ? 2 : 0));
}

void MouseCell(Ui& ui, int& row, int& col) {
  int16_t x = 0, y = 0;
  MousePosition(ui, x, y);
  row = y / 8 + 1;
  col = x / 8 + 1;
}

void MouseMoveTo(Ui& ui, int16_t x, int16_t y) {
  if (ui.mouse.MousePresent == 0) return;
  ui.os.MoveMouse(std::clamp(y / 8 + 1, 1, kScreenRows), std::clamp(x / 8 + 1, 1, kScreenCols));
}

void MousePresses(Ui& ui, int16_t& left, int16_t& right) {
  if (ui.mouse.MousePresent == 0) return;
  ui.os.PollInput();
  left = static_cast<int16_t>(ui.os.pointer.presses[kLeftButton]);
  right = static_cast<int16_t>(ui.os.pointer.presses[kRightButton]);
  // Reading takes the counts, so a click is reported once.
  ui.os.pointer.presses[kLeftButton] = 0;
  ui.os.pointer.presses[kRightButton] = 0;
}

void MouseButtonsDown(Ui& ui, int16_t& left, int16_t& right) {
  if (ui.mouse.MousePresent == 0) return;
  ui.os.PollInput();
  left = ui.os.pointer.down[kLeftButton] ? -1 : 0;
  right = ui.os.pointer.down[kRightButton] ? -1 : 0;
}

void MouseSetRange(Ui& ui, int16_t minX, int16_t minY, int16_t maxX, int16_t maxY) {
  // A terminal's pointer cannot be confined; the range is accepted and ignored.
  (void)ui, (void)minX, (void)minY, (void)maxX, (void)maxY;
}

KeyCode PollKeyOrButton(Ui& ui) {
  KeyCode k = InKey(ui);
  int16_t left = 0, right = 0;
  MousePresses(ui, left, right);
  // A key read in the same pass is already off the queue and is lost to the press.
  if (left > 0) k = key::Enter;
  if (right > 0) k = key::Esc;
  return k > 0 ? k : 0;
}

void WaitButtonsUp(Ui& ui) {
  for (;;) {
    int16_t left = 0, right = 0;
    MouseButtonsDown(ui, left, right);
    if (left == 0 && right == 0) return;
    AwaitUser(ui);
  }
}

KeyCode WaitKeyOrButton(Ui& ui) {
  KeyCode k = 0;
  int16_t left = 0, right = 0;
  for (;;) {
    k = InKey(ui);
    MousePresses(ui, left, right);
    if (k != 0 || left > 0 || right > 0) break;
    AwaitUser(ui);
  }
  // The press counts from the loop survive this wait and decide the result below.
  WaitButtonsUp(ui);
  if (right > 0) return key::F10;
  if (left > 0) return key::Enter;
  return k;
}

bool WaitOrEscape(Ui& ui, float seconds) {
  // Written so that a pause length that is not a number is corrected too.
  if (!(seconds > 0 && seconds <= 86399)) seconds = 1;
  // Taken before the settling delay, so the delay counts towards the pause.
  const double start = ui.os.TimeOfDay();
  const double end = start + seconds;
  MouseReset(ui);
  DelaySeconds(ui, 0.1f);
  int16_t left = 0, right = 0;
  // Drops presses made during the delay; they do not end the pause.
  MousePresses(ui, left, right);
  WaitButtonsUp(ui);
  for (;;) {
    double t = ui.os.TimeOfDay();
    // Past midnight the clock restarts: from 86395 with 10 seconds the end is 86405, and a reading
    // of 4 becomes 86404, one second short. The limit of 86399 seconds lets one added day suffice.
    if (t < start) t += 86400;
    if (t >= end) return false;
    left = right = 0;
    MousePresses(ui, left, right);
    if (right > 0) return true;
    KeyCode k = InKey(ui);
    if (k == key::Esc) return true;
    // Another key is discarded and the next read at once; sleep comes only with the queue empty.
    if (k == 0) AwaitTime(ui, end - t);
  }
}

}  // namespace korva
