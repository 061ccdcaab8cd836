#include "platform/mouse.h"

#include <curses.h>

#include <algorithm>

namespace korva {

MouseReport ReportFromCurses(uint32_t bstate, int x, int y) {
  MouseReport r;
  r.row = y + 1;
  r.col = x + 1;
  constexpr mmask_t kPressed[2] = {BUTTON1_PRESSED, BUTTON3_PRESSED};
  constexpr mmask_t kReleased[2] = {BUTTON1_RELEASED, BUTTON3_RELEASED};
  // A click is a press and a release in one; the terminal reports them apart
  // when clicks are not asked for, but a click counts all the same.
  constexpr mmask_t kClicked[2] = {
      BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED,
      BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED};
  for (int b = 0; b < 2; ++b) {
    r.pressed[b] = (bstate & (kPressed[b] | kClicked[b])) != 0;
    r.released[b] = (bstate & (kReleased[b] | kClicked[b])) != 0;
  }
  return r;
}

void ApplyMouse(Pointer& p, const MouseReport& r) {
  p.row = std::clamp(r.row, 1, kScreenRows);
  p.col = std::clamp(r.col, 1, kScreenCols);
  for (int b = 0; b < 2; ++b) {
    if (r.pressed[b]) {
      if (p.presses[b] < kPressLimit) ++p.presses[b];
      p.down[b] = true;
    }
    if (r.released[b]) p.down[b] = false;
  }
}

}  // namespace korva
