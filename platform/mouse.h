// Mouse reports from the terminal and the pointer state they make.
//
// ncurses hands over one event per report: the cell under the pointer and the
// buttons pressed or released (nothing for plain motion). The program counts
// presses and reads the buttons held, for the left and the right button.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace korva {

struct MouseReport {
  int row = 1;  // cell under the pointer, from 1; may lie outside the 80 x 25 screen
  int col = 1;
  bool pressed[2] = {false, false};
  bool released[2] = {false, false};
};

// The report of one ncurses event: its button state (mmask_t) and its cell,
// counted from 0. Buttons 1 and 3 are the left and the right button.
MouseReport ReportFromCurses(uint32_t bstate, int x, int y);

// Most presses the pointer counts before the program takes them: the program
// keeps them in a 16-bit number.
constexpr int kPressLimit = 32767;

// Moves the pointer to the report's cell (kept on the screen) and applies its
// presses and releases.
void ApplyMouse(Pointer& pointer, const MouseReport& report);

}  // namespace korva
