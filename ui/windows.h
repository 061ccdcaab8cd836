// Drawing straight into screen cells: coloured strings, whole-screen save and
// restore, framed windows with a title and drop shadow, the message line on row
// 25, and two helpers for cursor output.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace korva {

// The integer nearest to x, a half going to the even integer.
int RoundHalfEven(double x);

// Writes the characters of `text` into consecutive cells from (row, col), all
// with `attr`; past column 80 it goes on at column 1 of the next row. The
// cursor and the current colours stay as they are.
void WriteAt(Ui& ui, const std::string& text, int row, int col, int attr);
void SaveScreen(Ui& ui, ScreenImage& image);
void RestoreScreen(Ui& ui, const ScreenImage& image);

// The frame of a window, one cell outside its interior.
enum class FrameStyle {
  None,              // blanks
  Single,            // single lines
  Double,            // double lines
  DoubleVertical,    // double vertical, single horizontal lines
  DoubleHorizontal,  // single vertical, double horizontal lines
};

// Rows and columns of a window's inside, the frame being one cell outside.
struct Interior {
  int top = 2, left = 2, bottom = 2, right = 2;
};

struct WindowOptions {
  Interior interior{};  // {top, left, bottom, right}
  FrameStyle style = FrameStyle::Single;
  int fore = 7, back = 0;  // the frame and the blanked interior
  bool explode = false;    // opens from the centre outward
  bool shadow = false;     // a shadow two columns left of the frame and one row below it
  std::string title{};     // "[title]" in the top line, left out when it does not fit
};

// The frame and the shadow as the window was drawn.
struct WindowDrawn {
  FrameStyle style = FrameStyle::None;  // None for a style out of range
  bool shadow = false;                  // false when there was no room for it
};

// Draws the window, cut to the screen where it would run past an edge. The
// interior is blanked; the caller prints into it afterwards.
WindowDrawn MakeWindow(Ui& ui, const WindowOptions& options);

// Clears row 25 and shows `text` centred between two blinking markers; an
// empty text only clears the row.
void ShowMessage(Ui& ui, const std::string& text);
// Prints `width` blanks at (row, col) in the current colours; the cursor stays there.
void ClearField(Ui& ui, int row, int col, int width);
// Prints `text` at (row, 40 - length div 2) in the current colours.
void PrintCentred(Ui& ui, const std::string& text, int row);

}  // namespace korva
