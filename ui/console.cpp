/*
 * Writes text into the screen image in memory at the cursor, in the colours held in ui.con. Print
 * fills cells and calls NewLine when a row is full; NewLine moves down or scrolls, depending on
 * the text area that SetTextArea keeps in ui.con. Rows and columns count from 1.
 */
#include "ui/console.h"

#include <algorithm>

namespace korva {

namespace {

// The cursor stands one past the last column after a character was printed
// there; the next character goes to the next row.
void ScrollUp(Screen& s, int top, int bottom) {
  // The rows move toward the start, so a forward copy is right for the overlapping ranges. The
  // freed row gets attribute 7, not the current colours.
  auto& cells = s.image.cells;
  const auto first = cells.begin() + (top - 1) * kScreenCols;
  const auto end = cells.begin() + bottom * kScreenCols;
  std::copy(first + kScreenCols, end, first);
  std::fill(end - kScreenCols, end, Cell{' ', 7});
}

void NewLine(Ui& ui) {
  Screen& s = ui.os.screen;
  s.cursorCol = 1;
  // Only the area's last row scrolls the area. A cursor below the area moves down freely, and at
  // the last screen row the whole screen scrolls.
  if (s.cursorRow == ui.con.areaBottom) {
    ScrollUp(s, ui.con.areaTop, ui.con.areaBottom);
  } else if (s.cursorRow >= kScreenRows) {
    ScrollUp(s, 1, kScreenRows);
    s.cursorRow = kScreenRows;
  } else {
    ++s.cursorRow;
  }
}

}  // namespace

// Foreground 30 on background 1 gives 0x9E: colour 14, background 1 and the blink bit.
uint8_t AttributeOf(int fore, int back) {
  int attr = ((back & 7) << 4) | (fore & 15);
  if (fore & (16 | 128)) attr |= 0x80;
  return static_cast<uint8_t>(attr);
}

void Locate(Ui& ui, int row, int col) {
  ui.os.screen.cursorRow = std::clamp(row, 1, kScreenRows);
  ui.os.screen.cursorCol = std::clamp(col, 1, kScreenCols);
}

void SetColour(Ui& ui, int fore, int back) {
  ui.con.fore = fore;
  ui.con.back = back;
}

void SetFore(Ui& ui, int fore) {
  ui.con.fore = fore;
}

void Print(Ui& ui, std::string_view text) {
  Screen& s = ui.os.screen;
  const uint8_t attr = AttributeOf(ui.con.fore, ui.con.back);
  for (char c : text) {
    // Wrapping waits for the next character, so filling the bottom row to its last column doesn't
    // scroll yet.
    if (s.cursorCol > kScreenCols) NewLine(ui);
    s.image.at(s.cursorRow, s.cursorCol) = Cell{static_cast<uint8_t>(c), attr};
    ++s.cursorCol;
  }
}

void PrintLine(Ui& ui, std::string_view text) {
  Print(ui, text);
  NewLine(ui);
}

void ClearScreen(Ui& ui) {
  const Cell blank{' ', AttributeOf(ui.con.fore, ui.con.back)};
  auto& cells = ui.os.screen.image.cells;
  std::fill(cells.begin() + (ui.con.areaTop - 1) * kScreenCols,
            cells.begin() + ui.con.areaBottom * kScreenCols, blank);
  Locate(ui, ui.con.areaTop, 1);
}

void SetTextArea(Ui& ui, int top, int bottom) {
  // The bottom is clamped against the adjusted top, so the area has at least one row.
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, top, kScreenRows);
  ui.con.areaTop = top;
  ui.con.areaBottom = bottom;
  Locate(ui, top, 1);
}

void ShowCursor(Ui& ui, bool visible) {
  ui.os.screen.cursorVisible = visible;
}

void SetCursorShape(Ui& ui, CursorShape shape) {
  ui.os.screen.cursorShape = shape;
}

uint8_t ScreenChar(const Ui& ui, int row, int col) {
  return ui.os.screen.image.at(row, col).ch;
}

uint8_t ScreenAttr(const Ui& ui, int row, int col) {
  return ui.os.screen.image.at(row, col).attr;
}

}  // namespace korva
