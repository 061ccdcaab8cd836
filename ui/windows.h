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

// Draws a window whose interior is rows top-bottom, columns left-right, with a
// frame one cell outside it in `style` (0 none, 1 single, 2 double, 3 double
// vertical, 4 double horizontal), cut to the screen where it would run past
// an edge. Writes back: style 0 when out of range, explode 0, shadow 0 when
// there is no room for it.
void MakeWindow(Ui& ui, int top, int left, int bottom, int right, int16_t& style, int fore,
                int back, int16_t& explode, int16_t& shadow, const std::string& title);
// The same, for callers with nothing to have written back.
void MakeWindow(Ui& ui, int top, int left, int bottom, int right, int style, int fore, int back,
                int explode, int shadow, const std::string& title);

// Clears row 25 and shows `text` centred between two blinking markers; an
// empty text only clears the row.
void ShowMessage(Ui& ui, const std::string& text);
// Prints `width` blanks at (row, col) in the current colours; the cursor stays there.
void ClearField(Ui& ui, int row, int col, int width);
// Prints `text` at (row, 40 - length div 2) in the current colours.
void PrintCentred(Ui& ui, const std::string& text, int row);

}  // namespace korva
