// Cursor output, as the screens print text: move the cursor, set the current
// colours, print at the cursor (it advances, and past the last column goes on at
// the next row; past the last row the screen scrolls up). Reading back a cell.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/ui.h"

namespace korva {

// The attribute byte of a foreground on a background (mod 8). A foreground of
// 16-31 (as the text colours count) or 128-143 (as the window frames count) is
// that colour blinking.
uint8_t AttributeOf(int fore, int back);

void Locate(Ui& ui, int row, int col);
void SetColour(Ui& ui, int fore, int back);
void SetFore(Ui& ui, int fore);
void Print(Ui& ui, std::string_view text);
// Prints and ends the line: the cursor goes to column 1 of the next row.
void PrintLine(Ui& ui, std::string_view text);
// Fills the text area (the whole screen unless SetTextArea narrowed it) with
// blanks in the current colours; the cursor goes to its first row.
void ClearScreen(Ui& ui);
// Makes rows top-bottom the text area: printing past its last row scrolls only
// these rows. SetTextArea(ui, 1, 25) gives the whole screen back.
void SetTextArea(Ui& ui, int top, int bottom);
void ShowCursor(Ui& ui, bool visible);
void SetCursorShape(Ui& ui, CursorShape shape);

uint8_t ScreenChar(const Ui& ui, int row, int col);
uint8_t ScreenAttr(const Ui& ui, int row, int col);

}  // namespace korva
