/*
 * Checks how curses mouse events become pointer state. Each event's button mask and cell pass
 * through ReportFromCurses, and ApplyMouse folds the result into a Pointer. Position and held
 * buttons follow the latest events, while press counts add up over the sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mouse.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace korva {
namespace {

struct Event {
  mmask_t bstate;
  int x, y;  // from 0, as ncurses reports them
};

// One string holds the whole state, so a single comparison also catches a change in a field the
// case is not about. Row comes before column, both from 1: x 19, y 6 reads "7,20". Of each pair,
// the left button is first and the right second.
std::string Describe(const Pointer& p) {
  return std::to_string(p.row) + "," + std::to_string(p.col) + " down " +
         std::to_string(p.down[0]) + std::to_string(p.down[1]) + " presses " +
         std::to_string(p.presses[0]) + "," + std::to_string(p.presses[1]);
}

TEST(PlatformMouseTest, EventsMakePointerState) {
  const struct {
    const char* name;
    std::vector<Event> events;
    std::string pointer;
  } cases[] = {
      {"motion", {{REPORT_MOUSE_POSITION, 19, 6}}, "7,20 down 00 presses 0,0"},
      {"left press", {{BUTTON1_PRESSED, 9, 4}}, "5,10 down 10 presses 1,0"},
      {"left click",
       {{BUTTON1_PRESSED, 9, 4}, {BUTTON1_RELEASED, 9, 4}},
       "5,10 down 00 presses 1,0"},
      {"right held while left clicks",
       {{BUTTON3_PRESSED, 0, 0}, {BUTTON1_PRESSED, 1, 0}, {BUTTON1_RELEASED, 1, 0}},
       "1,2 down 01 presses 1,1"},
      {"one click event", {{BUTTON3_CLICKED, 2, 2}}, "3,3 down 00 presses 0,1"},
      {"double click counts once", {{BUTTON1_DOUBLE_CLICKED, 2, 2}}, "3,3 down 00 presses 1,0"},
      {"two presses",
       {{BUTTON1_PRESSED, 0, 0}, {BUTTON1_RELEASED, 0, 0}, {BUTTON1_PRESSED, 0, 0}},
       "1,1 down 10 presses 2,0"},
      {"middle button and wheel ignored",
       {{BUTTON2_PRESSED, 3, 3}, {BUTTON4_PRESSED, 3, 3}, {BUTTON2_RELEASED, 3, 3}},
       "4,4 down 00 presses 0,0"},
      {"release with modifier",
       {{BUTTON1_PRESSED, 0, 0}, {BUTTON1_RELEASED | BUTTON_SHIFT, 0, 0}},
       "1,1 down 00 presses 1,0"},
      // A terminal larger than the screen reports cells beyond it.
      {"beyond the screen", {{REPORT_MOUSE_POSITION, 120, 40}}, "25,80 down 00 presses 0,0"},
      {"before the screen", {{REPORT_MOUSE_POSITION, -5, -1}}, "1,1 down 00 presses 0,0"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh Pointer. With the right button held, a left press makes both
    // down, and the left release clears only its own flag, leaving "down 01" and one press each.
    // Cells outside the screen are clamped: x 120, y 40 becomes row 25, column 80.
    Pointer p;
    for (const Event& e : c.events) ApplyMouse(p, ReportFromCurses(e.bstate, e.x, e.y));
    EXPECT_EQ(Describe(p), c.pointer) << c.name;
  }
}

TEST(PlatformMouseTest, PressCountStopsAtTheLimit) {
  Pointer p;
  // Starting one below the limit, the first press reaches it and the other two must leave the
  // count there.
  p.presses[kLeftButton] = kPressLimit - 1;
  for (int i = 0; i < 3; ++i) ApplyMouse(p, ReportFromCurses(BUTTON1_PRESSED, 0, 0));
  EXPECT_EQ(p.presses[kLeftButton], kPressLimit);
}

}  // namespace
}  // namespace korva
