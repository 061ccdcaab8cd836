/*
 * Paints the title bar straight into the screen's cells with explicit attributes, and builds the
 * main screen in an order that counts: the clear first, then the bar, then the date over the bar's
 * text row.
 */
#include "ui/title.h"

#include <algorithm>

#include "ui/clock.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr int kTitleAttr = 112;  // black on light grey
constexpr int kRuleAttr = 1;     // blue on black

std::string Line(uint8_t ch) {
  return std::string(kScreenCols, static_cast<char>(ch));
}

}  // namespace

void TitleBar(Ui& ui, const std::string& text) {
  const int t = static_cast<int>(text.size());
  // Ties round to even: 10 characters give 35.5, so 36 blanks in front; 11 give exactly 35. The
  // lower bound of 0 keeps a long text from asking for a negative count.
  const int h = std::max(RoundHalfEven(40 - (t / 2.0 - 0.5)), 0);
  std::string centred = std::string(static_cast<size_t>(h), ' ') + text;
  centred.resize(kScreenCols, ' ');  // a text too long for the row is cut, not wrapped

  WriteAt(ui, Line(220), 1, 1, kTitleAttr);
  WriteAt(ui, Line(' '), 2, 1, kTitleAttr);
  WriteAt(ui, centred, 3, 1, kTitleAttr);
  WriteAt(ui, Line(' '), 4, 1, kTitleAttr);
  WriteAt(ui, Line(223), 5, 1, kTitleAttr);
  WriteAt(ui, Line(205), 6, 1, kRuleAttr);
  SetColour(ui, 7, 1);
}

void ShowMainScreen(Ui& ui) {
  const int background = ColourInUse(ui) ? 3 : 0;
  SetColour(ui, background, background);
  ClearScreen(ui);
  TitleBar(ui, std::string("KORVA POPUP TELEPHONE DIALER   Ver. ") + kProgramVersion);
  Locate(ui, 3, 3);
  ShowCursor(ui, false);
  SetColour(ui, 0, 7);
  Print(ui, DateText(ui.os.DateString()));
  // Later printing takes these colours until they are changed.
  SetColour(ui, ui.palette.WindowFore, ui.palette.TitleBack);
}

}  // namespace korva
