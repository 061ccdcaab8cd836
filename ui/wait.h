// The mouse layer, keys, and the small waiting routines built on them.
//
// The pointer is the terminal's: its cell gives the driver's pixel position,
// ((column - 1) x 8, (row - 1) x 8). Every mouse routine does nothing when no
// mouse is present and then leaves its outputs as they were.
#pragma once

#include <cstdint>

#include "ui/ui.h"

namespace korva {

// A polling loop's pass sleeps until input arrives, its deadline comes, or
// the time of day turns to the next second (the clocks on the screen show
// seconds), whichever is first: an idle program wakes once a second. The wake
// comes this long after the turn, so that the clock read then shows the new
// second.
constexpr double kPastTheSecond = 0.002;
// How often a loop wakes while a mouse button is held (a held button repeats
// its action, and no event comes to say that time has passed).
constexpr double kHeldButtonPoll = 0.05;

// The next key from the keyboard buffer without waiting; 0 when there is none.
KeyCode InKey(Ui& ui);
// Sleeps one polling pass while the program stands idle for the user.
void AwaitUser(Ui& ui);
// Sleeps one polling pass of a timed wait, at most `remaining` seconds.
void AwaitTime(Ui& ui, double remaining);

void MouseReset(Ui& ui, int16_t& buttons);
void MouseReset(Ui& ui);
void MouseShow(Ui& ui);
void MouseHide(Ui& ui);
void MousePosition(Ui& ui, int16_t& x, int16_t& y);
void MouseState(Ui& ui, int16_t& buttons, int16_t& x, int16_t& y);
// The cell under the pointer, from its pixel position (row 1, column 1 without a mouse).
void MouseCell(Ui& ui, int& row, int& col);
void MouseMoveTo(Ui& ui, int16_t x, int16_t y);
void MousePresses(Ui& ui, int16_t& left, int16_t& right);
void MouseButtonsDown(Ui& ui, int16_t& left, int16_t& right);
void MouseSetRange(Ui& ui, int16_t minX, int16_t minY, int16_t maxX, int16_t maxY);

// Does not wait: 0 for no key and for an extended key, Enter for a left press,
// Esc for a right press (right wins), else the key's character code.
KeyCode PollKeyOrButton(Ui& ui);
// Waits for a key or a press, then for the buttons to be let go: Enter for a
// left press, F10 for a right press (right wins), else the key.
KeyCode WaitKeyOrButton(Ui& ui);
void WaitButtonsUp(Ui& ui);
// Waits `seconds` (1 outside 0 < s <= 86399); true when Esc or the right
// button ended the wait early.
bool WaitOrEscape(Ui& ui, float seconds);

}  // namespace korva
